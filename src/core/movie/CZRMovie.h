#pragma once
// CZRMovie: an image sequence, one current frame at a time. The frames live in
// one memory block (recording into memory), in a movie file read frame by
// frame, in an AVI file read through FFmpeg, or in a file being recorded.
//
// Callers use logical indices 0..count-1 in time order; a recording ring that
// wrapped keeps its frames in slot order and logical frame 0 is slot `oldest`.
// Frames are never resampled: each carries a 16-byte header whose offsets say
// where it lies over the others.
//
// Frame-changing work ("processing") writes the sequence anew: select the
// first frame, openprocessing, visit the frames with selectImage/nextImage
// (each visit writes the frame visited before), writeCurrentFrame for the last
// one, closeprocessing. The movie then lives in the output file.
//
// Ownership: the video document owns its movie; the camera layer only feeds it
// (MovieAcquisition). currentImage() is a view that stays valid until the next
// select, open or close. A range first..last excludes last; a negative first
// means 0 and a negative or too large last means the frame count.

#include "core/image/CZRimage.h"
#include "core/movie/FrameHeader.h"
#include "core/movie/MovieFd.h"
#include "core/movie/MovieFrameView.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class AviReader;
class AviWriter;
class FrameQueue;

namespace MovieMode {
inline constexpr int Closed = 0;
inline constexpr int Memory = 1;
inline constexpr int File = 2;          // a movie file read frame by frame
inline constexpr int Avi = 3;           // an AVI file read through FFmpeg
inline constexpr int RecordingFile = 5; // a movie file being recorded
inline constexpr int RecordingAvi = 6;  // a recording for an AVI file (into a movie file first)
} // namespace MovieMode

// The extent of a range of frames laid at their offsets.
struct OffsetBounds {
    int width = 0;  // image width - min x + max x
    int height = 0; // full-frame height + max y - min y
    int minX = 0;
    int minY = 0;
    bool anyOffset = false;
};

class CZRMovie {
public:
    CZRMovie();
    ~CZRMovie();
    CZRMovie(const CZRMovie&) = delete;
    CZRMovie& operator=(const CZRMovie&) = delete;

    // Logical index -> slot of the ring.
    int imageIndex(int logical) const;
    // first and last as every range of this class reads them.
    void normaliseRange(int& first, int& last) const;

    // Sizing. createhdrs keeps existing entries and fills new ones with 0xFF.
    bool createhdrs(int n);
    // Returns the change in slot count (0 when the memory block cannot grow:
    // the movie is then left exactly as it was).
    int createImages(int n, int width, int height, int colourSet);

    // Recording. `skip`, `left` and `top` go to the camera layer. The mode is
    // memory for an empty name, AVI for an ".avi" name or with the
    // "compressoutput" setting, else a movie file.
    bool Record(int slots, const std::string& name, int skip, int left, int top, int width, int height,
                bool startAcquisition);
    // Stores a grabbed frame in the current slot. Returns the frame count, or
    // -1 when the recording must stop (ring full without loop, or the disc
    // failed). Frames of another size than the movie's are refused.
    int addImage(const CZRimage* source, int fieldMode, bool advanceAfter);
    int advance();
    int stopRecording();
    // The document's variant: stops the camera feeding this movie first.
    int stopRecordingFed();
    bool recording() const { return mode == MovieMode::RecordingFile || mode == MovieMode::RecordingAvi; }
    // Frames a full queue made the recorder drop (recording to disc).
    int droppedFrames() const { return dropped; }

    // A recording for an AVI goes into a movie file beside it first, so the
    // camera never waits for the encoder. Stopping leaves the movie on that
    // file; AviRecordingEncodeRun then writes the AVI and adoptEncodedAvi
    // makes the AVI the movie and removes the file. Until then (or when the
    // encoding fails) the frames stay in the movie file.
    bool encodePending() const { return !aviTarget.empty() && mode == MovieMode::File; }
    const std::string& aviTargetName() const { return aviTarget; }
    // The movie file for a recording into `aviName`: beside it, never an existing file.
    static std::string unencodedName(const std::string& aviName);
    // False (the movie stays on its movie file, which is kept) when the AVI cannot be opened.
    bool adoptEncodedAvi();
    // The AVI is given up: the movie file holds the recording.
    void keepUnencoded() { aviTarget.clear(); }

    // While frames come in: the frame stored last, where it lies (a memory
    // slot or the writer's buffer, untouched until the next addImage); null
    // before the first. For showing the recording as it runs, without a copy.
    const CZRimage* lastRecorded();

    // Frames. Out-of-range indices select frame 0. While the movie records,
    // selecting changes nothing (the current slot is where frames go).
    CZRimage* selectImage(int i);
    // Copies frame i into `destination` without changing the current frame.
    int getImage(int i, CZRimage& destination);
    // Frame i to read, leaving the current frame alone: where it lies (the
    // memory block, or the movie file's pages) when it can, else a copy. Null
    // when it cannot be read. Valid until the next call or the movie changes;
    // analyses that only read frames take them this way.
    const CZRimage* peekImage(int i);
    // Selects current+1, or frame 0 after the last frame or before `skip`.
    int nextImage(int skip);
    int firstImage() {
        selectImage(0);
        return 0;
    }
    CZRimage& currentImage() { return view; }
    const CZRimage& currentImage() const { return view; }
    FrameHeader frameHeader(int i) const;
    uint32_t elapsedFields() const;

    // Offsets (x in pixels, y in full-frame lines).
    int setOffsets(int x, int y, int first, int last);
    void addOffset(int dx, int dy);
    void shiftLaterOffsets(int dx, int dy, int last);
    OffsetBounds offsetBounds(int first, int last);

    // Movie files (".mve") and AVI files.
    bool open(const std::string& name);
    bool doOpen();
    // "Save as": copies, renames or rewrites the frames first..last-1.
    bool save(const std::string& name, int first, int last);
    bool dosave(const std::string& name, int first, int last);
    // Processing output: the given name, or a temporary one ("A".."Z",
    // "a".."z" after the movie's name, in the "tempdir" folder when set).
    bool openprocessing(bool inPlace, const std::string& outputName = {});
    // Processing into frames of another kind or size (colour planes to colour,
    // a mosaic to grey): always a new output shaped like `format`; each frame
    // goes out through writeProcessedFrame(frame).
    bool openprocessingAs(const CZRimage& format, const std::string& outputName = {});
    bool writeProcessedFrame(const CZRimage& frame);
    // Writes the current frame to the processing output (the last frame of a
    // processing loop, which no later selection writes).
    bool writeCurrentFrame();
    // False when writing failed: the output then keeps the frames written
    // before, with a correct trailer, and the movie stays where it was.
    bool closeprocessing();
    // Ends the processing early: the output keeps what was written and the
    // movie stays where it was.
    void cancelprocessing();
    bool processingFailed() const { return processFailed; }
    // The file the processing in progress writes (the movie's own for in-place work).
    const std::string& processingOutput() const { return processName; }
    bool processing() const {
        return processOut != nullptr || (aviOut != nullptr && mode != MovieMode::RecordingAvi);
    }

    bool openAVI(const std::string& name);
    void closeAVI();
    // The AVI export: frames first, first+step, ... below last placed at their
    // offsets on one canvas. `choose` asks for the encoder.
    bool saveAVI(const std::string& name, std::string& result, int rate, int step, int first, int last,
                 bool choose);
    // Opens the lossless H.264 output for recording or processing into AVI.
    bool aviwriteopen(const std::string& name);

    // Raw 10-bit frames (16-bit samples) into memory.
    bool importRaw(const std::string& name, int width, int height, int frames);

    void close();
    void release();

    // A sentence for the user about the last failure ("" when none).
    const std::string& errorText() const { return error; }

    // Fields, in the order of the model. Read them freely; change them through
    // the operations above.
    uint8_t loop = 1;
    int rate = 0;
    int scale = 0;
    int allocated = 0;
    int count = 0;
    int mode = MovieMode::Closed;
    std::string fileName;
    MovieFd file;
    MovieFd* processOut = nullptr;
    int oldest = 0;
    int64_t frameStride = 0;
    int64_t dataOffset = 0;
    uint8_t perFrameRecords = 0;
    std::vector<FrameHeader> headers;
    int current = 0;
    CZRimage templateImage;
    uint8_t filled = 0;
    uint8_t linked = 0;
    int written = 0;
    std::vector<FrameHeader> processedHeaders;
    uint8_t modified = 0;
    std::ofstream amcLog;
    // A camera never waits: when the disc or encoder falls behind, frames are
    // dropped (and counted). Offline writers clear this to wait instead.
    bool dropWhenBehind = true; // movement-correction log; open while a run writes it

    uint32_t headerCount() const { return uint32_t(headers.size()); }
    int64_t blockBytes() const { return blockSize; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    bool growBlock(int64_t needed);
    bool sizeMovie(int n, int width, int height, int colourSet, int& change);
    void viewSlot(int slot);
    void viewTemplate();
    bool readSlot(int slot, CZRimage& image);
    void applyHeader(int slot, CZRimage& image) const;
    bool openProcessingOutput(bool inPlace, const std::string& outputName, const CZRimage& format);
    bool writeProcessedFrame() { return writeProcessedFrame(view); }
    bool queueProcessedFrame(const CZRimage& frame, std::string& why);
    bool finishProcessWriter();
    bool readIntoWriter(int slot);
    void startProcessWriter(MovieFd& out, int64_t start, int64_t stride);
    int processedFrameNumber() const;
    void moveViewOutOfWriter();
    void failProcessing(const std::string& why);
    bool finishRecordingFile();
    bool openAviOutput(const std::string& name, const CZRimage& format);
    bool startFileRecorder();
    bool writeAviFrame(const CZRimage& image);
    bool closeAviOutput();
    std::string temporaryName(std::string& why) const;
    void dropSupersededTemporary(const std::string& previous);
    bool openParsed();
    double acquisitionFps() const;

    std::unique_ptr<uint8_t, FreeDeleter> block;
    int64_t blockSize = 0;
    MovieFrameView view;
    MovieFrameView peekView; // peekImage's look at a frame where it lies
    CZRimage peekCopy;       // ... or its copy

    std::unique_ptr<AviReader> aviIn;
    std::unique_ptr<AviWriter> aviOut;
    std::string aviOutName;
    std::string aviTarget;                // the AVI a recording is for, until it is written
    std::unique_ptr<FrameQueue> recorder; // the disc or encoder thread while recording
    int dropped = 0;

    // Processing state.
    std::unique_ptr<MovieFd> processFile; // a separate output (processOut may be &file)
    // Writes processFile's frames on a worker thread, so the next frame's work
    // overlaps the disc; destroyed before processFile.
    std::unique_ptr<FrameQueue> processWriter;
    int viewWriterBuffer = -1; // the writer's buffer the current frame was read into, not yet queued
    bool viewInWriter = false; // the view looks into the writer's buffers
    std::string processName;
    bool processNameGiven = false;
    bool processFailed = false;
    bool processCancelled = false;
    bool currentWritten = false;       // the current frame went to the output already
    std::vector<int> processedIndices; // logical index of each written frame
    int64_t processFrameBytes = 0;     // one output frame in a new movie file
    int savedRate = 0, savedScale = 0;
    std::string tempStem; // temporaries are named after the movie the user named

    std::string error;
};
