// CZRMovie: indices, sizing, recording, frame selection, headers and offsets.
// Files, processing and AVI exchange are in CZRMovieFiles.cpp and CZRMovieAvi.cpp.

#include "core/movie/CZRMovie.h"

#include "core/image/StreamCopy.h"
#include "core/movie/AviReader.h"
#include "core/movie/AviWriter.h"
#include "core/movie/FrameQueue.h"
#include "core/movie/MovieAcquisition.h"
#include "core/movie/MovieFileLayout.h"
#include "core/movie/Prefault.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/MemoryStatus.h"
#include "core/shell/UserPrompts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace fs = std::filesystem;

namespace {
// Far more frames than any recording holds (six days at 30 per second); a
// setting beyond it is refused instead of exhausting memory on headers alone.
constexpr int MaxSlots = 1 << 24;

// Case-insensitive: "clip.AVI" matches. Names shorter than four characters never match.
bool endsWithAvi(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".avi";
}
} // namespace

void CZRMovie::FreeDeleter::operator()(uint8_t* p) const {
    // Released with free because growBlock allocates the block with realloc.
    std::free(p);
}

// FFmpeg needs no per-process start and end (Video for Windows did, with the
// first and after the last movie); AviReader and AviWriter quieten its log.
CZRMovie::CZRMovie() {
    templateImage.name[0] = 'M';
    // The view starts out showing the template's buffer.
    viewTemplate();
}

CZRMovie::~CZRMovie() {
    release();
}

// Maps a frame index (0 is the oldest) to a ring slot. Once the ring has filled, the index is
// counted from oldest and wrapped once: with 10 slots and oldest 7, index 5 gives 12 - 10 = 2.
// Before that, the index is just clamped to the allocated slots.
int CZRMovie::imageIndex(int i) const {
    if (filled) {
        int slot = oldest + i;
        // One subtraction is enough, since oldest and i are each below allocated.
        if (slot >= allocated) slot -= allocated;
        return slot < 0 ? 0 : slot;
    }
    return std::clamp(i, 0, std::max(allocated - 1, 0));
}

// The range is half-open. A last frame below zero or past count means "to the end", and a first
// frame below zero means 0.
void CZRMovie::normaliseRange(int& first, int& last) const {
    if (first < 0) first = 0;
    if (last < 0 || last > count) last = count;
}

double CZRMovie::acquisitionFps() const {
    MovieAcquisition* acquisition = movieAcquisition();
    // 30 frames per second when no acquisition is present.
    return acquisition ? acquisition->framesPerSecond() : 30.0;
}

// ---- sizing ----------------------------------------------------------------

bool CZRMovie::createhdrs(int n) {
    // Zero or fewer slots clears the headers and returns false; sizeMovie accepts that for n == 0.
    if (n <= 0) {
        headers.clear();
        logPrintf("bad createhdrs\n");
        return false;
    }
    try {
        // Too many slots is treated like a failed allocation, so there is one refusal path.
        if (n > MaxSlots) throw std::bad_alloc();
        headers.resize(size_t(n)); // new entries are all 0xFF: "not yet known"
    } catch (const std::bad_alloc&) {
        logPrintf("create %i hdrs failed\n", n);
        return false;
    }
    return true;
}

bool CZRMovie::growBlock(int64_t needed) {
    // It never shrinks, so a smaller movie reuses the block it has.
    if (needed <= blockSize) return true; // the block only grows
    // More than the machine's memory could only be paged to death.
    const MemoryStatus memory = readMemoryStatus();
    // The check applies only when the total physical memory is known (non-zero).
    if (memory.totalPhysical > 0 && uint64_t(needed) > memory.totalPhysical) return false;
    // A size that does not fit size_t is refused instead of being cut short. When realloc fails,
    // the old block and its frames are untouched.
    void* grown = needed > 0 && size_t(needed) == uint64_t(needed) ? std::realloc(block.get(), size_t(needed))
                                                                   : nullptr;
    if (!grown) return false;
    (void)block.release();
    block.reset(static_cast<uint8_t*>(grown));
    // Resident now: a recording must not wait for page faults, and memory that
    // is not there fails here rather than in the middle of it.
    prefault(block.get() + blockSize, size_t(needed - blockSize));
    blockSize = needed;
    return true;
}

// Sizes the movie in a fixed order: check the arguments, grow the memory block, build a new
// template buffer if the geometry changed, resize the headers, then commit. A failure at any step
// returns before the template, allocated or the view change. change receives the difference in
// slots.
bool CZRMovie::sizeMovie(int n, int width, int height, int colourSet, int& change) {
    logPrintf("CZRMovie::createImages:existing %i newsize %i images\n", allocated, n);
    const int old = allocated;
    change = 0;
    // Colour is three bytes per pixel; grey and Bayer are one.
    const int bpp = colourSet == ColourSet::Colour ? 3 : 1;
    if (width < 0 || height < 0 || n > MaxSlots) {
        logPrintf("failed to realloc\n");
        return false;
    }
    if (mode == MovieMode::Memory) {
        // Grow first: a failure must leave the frames, headers and geometry as they were.
        int64_t needed = int64_t(CZRimage::strideFor(width, bpp)) * height * std::max(n, 0);
        logPrintf("realloc from %lli to %lli mve memory\n", (long long)blockSize, (long long)needed);
        if (!growBlock(needed)) {
            logPrintf("failed to realloc\n");
            writeMemoryReport();
            logPrintf("\nCZRMovie::createImages:created %i\n", allocated);
            return false;
        }
    }
    // A template that only views other memory must get its own buffer, even at the same size.
    const bool sameGeometry = templateImage.width == width && templateImage.height == height &&
                              templateImage.colourSet == colourSet && templateImage.ownsData();
    CZRimage sized;
    if (!sameGeometry) {
        sized.setColourSet(colourSet);
        if (!sized.resizedata(width, height, bpp)) return false;
    }
    // For n == 0 the headers are cleared and sizing goes on with no slots.
    if (!createhdrs(n) && n > 0) return false;
    if (!sameGeometry) {
        // The new buffer takes over the template's name letter and frame number before it replaces
        // the template.
        sized.name[0] = templateImage.name[0];
        sized.frameNumber = templateImage.frameNumber;
        templateImage.adopt(sized);
        templateImage.colourSet = colourSet;
    }
    templateImage.fieldMode = FieldMode::Frame;
    allocated = std::max(n, 0);
    if (mode == MovieMode::Memory) {
        viewSlot(0);
        logPrintf("\nCZRMovie::createImages:created %i\n", allocated);
    } else {
        // File and AVI movies keep no frames in memory, so the block is dropped and the view shows
        // the template.
        block.reset();
        blockSize = 0;
        viewTemplate();
    }
    change = allocated - old;
    return true;
}

// Returns the change in slots, so both "unchanged" and "failed" give 0.
int CZRMovie::createImages(int n, int width, int height, int colourSet) {
    int change = 0;
    return sizeMovie(n, width, height, colourSet, change) ? change : 0;
}

void CZRMovie::viewTemplate() {
    view.viewBuffer(templateImage.data, templateImage.width, templateImage.height, templateImage.stride,
                    templateImage.colourSet, templateImage.dataLimit());
}

void CZRMovie::viewSlot(int slot) {
    // Without a memory block, the view falls back to the template.
    if (mode != MovieMode::Memory || !block) {
        viewTemplate();
        return;
    }
    const int64_t frameBytes = int64_t(templateImage.stride) * templateImage.height;
    // The slot is clamped into the ring. The view's limit is the end of the whole block.
    uint8_t* start = block.get() + frameBytes * std::clamp(slot, 0, std::max(allocated - 1, 0));
    view.viewBuffer(start, templateImage.width, templateImage.height, templateImage.stride,
                    templateImage.colourSet, block.get() + blockSize);
}

// ---- recording -------------------------------------------------------------

bool CZRMovie::Record(int slots, const std::string& name, int skip, int left, int top, int width, int height,
                      bool startAcquisition) {
    logPrintf("CZRMovie::Record.......\n");
    error.clear();
    // Widths of 1 to 3 round down to 0 and are refused. Otherwise the width is rounded down to a
    // multiple of four: 642 becomes 640.
    if (width < 1 || height < 1 || width / 4 * 4 < 1) {
        logPrintf("negative size!w=%i,h=%i\n", width, height);
        return false;
    }
    width = width / 4 * 4;
    // Only a named recording can be an AVI: by its extension, or by the compressoutput setting for
    // any name.
    const bool avi =
        !name.empty() && (endsWithAvi(name) || settings().getInt("Dynamic settings", "compressoutput", 0));
    const int newMode = name.empty() ? MovieMode::Memory
                        : avi        ? MovieMode::RecordingAvi
                                     : MovieMode::RecordingFile;
    // Only a memory block is reused; a file recording always starts afresh.
    if (newMode != mode || newMode != MovieMode::Memory) release();
    MovieAcquisition* acquisition = movieAcquisition();
    const int colourSet = acquisition ? acquisition->colourSet() : ColourSet::Grey;

    const int previousMode = mode;
    // sizeMovie branches on mode, so the new mode is set first.
    mode = newMode;
    int change = 0;
    if (!sizeMovie(slots, width, height, colourSet, change)) {
        // A memory movie keeps its frames; anything else is closed.
        if (previousMode != MovieMode::Memory) mode = MovieMode::Closed;
        error = "There is not enough memory for " + std::to_string(slots) + " frames of " +
                std::to_string(width) + " x " + std::to_string(height) + " pixels.";
        return false;
    }
    fileName = name;
    filled = 0;
    perFrameRecords = 0;
    count = current = oldest = 0;
    dropped = 0;
    modified = 0;
    // The rate is kept in thousandths: 29.97 frames per second becomes rate 29970 with scale 1000.
    rate = int(std::lround(acquisitionFps() * 1000));
    scale = 1000;
    view.frameNumber = 0;
    view.fieldMode = FieldMode::Frame;
    view.xOrigin = view.yOrigin = 0;

    if (mode == MovieMode::RecordingAvi) {
        // The encoder cannot keep pace with a camera on every machine: the
        // frames go to a movie file and the AVI is written when the recording stops.
        aviTarget = name;
        fileName = unencodedName(name);
    }
    if (!startFileRecorder()) {
        // No AVI remains targeted after a recorder that could not start.
        aviTarget.clear();
        return false;
    }
    // The camera is attached only when there are slots to fill.
    if (startAcquisition && allocated > 0 && acquisition)
        acquisition->startFeeding(*this, skip, left, top, width, height);
    logPrintf("CZRMovie::Record: noimages=%i\n", allocated);
    return true;
}

// Memory recordings need no file. Otherwise the prologue is written, the frame layout fixed, the
// ring's space reserved, and a FrameQueue started whose writer puts frame number s at slot s
// modulo the ring. With 100 slots, frame 250 goes to slot 50, at dataOffset + 50 * frameStride.
bool CZRMovie::startFileRecorder() {
    if (mode != MovieMode::RecordingFile && mode != MovieMode::RecordingAvi) return true;
    if (!file.create(fileName) || !writeMoviePrologue(file, view)) {
        logPrintf("record file open %s failed\n", fileName.c_str());
        error = "Cannot record into \"" + fileName + "\": " + file.errorText() + ".";
        file.close();
        mode = MovieMode::Closed;
        return false;
    }
    dataOffset = MovieDataOffset;
    frameStride = movieFrameBytes(templateImage);
    // The ring's blocks are taken now: frames then only fill blocks the file
    // owns, and a disc without room for the ring is known before the first
    // frame. Without them the recording still runs until the disc is full.
    if (!file.reserve(dataOffset + frameStride * allocated))
        logPrintf("Recording into %s: %s, recording without\n", fileName.c_str(), file.errorText().c_str());
    const int slotsInRing = allocated;
    // The writer captures a pointer to file, so the recorder must be finished before file is
    // closed; finishRecordingFile does it in that order.
    MovieFd* out = &file;
    const int64_t offset = dataOffset, stride = frameStride;
    recorder = std::make_unique<FrameQueue>(
        size_t(stride), FrameQueue::depthFor(size_t(stride)),
        [out, offset, stride, slotsInRing](const uint8_t* rows, int sequence, std::string& why) {
            // The max guards against taking a remainder by zero when there are no slots.
            if (out->writeAt(offset + stride * (sequence % std::max(slotsInRing, 1)), rows, size_t(stride)))
                return true;
            why = out->errorText();
            return false;
        });
    return true;
}

// Returns -1 without a source, slots or a recording mode, and also when the queue fails. Returns
// count unchanged when the frame does not fit or is dropped. Otherwise it returns count, or
// advance()'s result when advanceAfter is set.
int CZRMovie::addImage(const CZRimage* source, int fieldMode, bool advanceAfter) {
    if (!source || allocated < 1 ||
        (mode != MovieMode::Memory && mode != MovieMode::RecordingFile && mode != MovieMode::RecordingAvi))
        return -1;
    // A full frame stored as one field keeps half its rows: a 480-row frame fits a 240-row movie.
    const bool takeField = source->fieldMode == FieldMode::Frame &&
                           (fieldMode == FieldMode::FirstField || fieldMode == FieldMode::SecondField);
    const int rows = takeField ? source->height / 2 : source->height;
    if (source->width != templateImage.width || rows != templateImage.height ||
        source->colourSet != templateImage.colourSet) {
        logPrintf("CZRMovie::addImage: frame %ix%i does not fit the movie's %ix%i\n", source->width, rows,
                  templateImage.width, templateImage.height);
        return count;
    }
    if (recorder) {
        // To disc: the frame is copied once, into a buffer the writer takes;
        // that buffer is the current picture until the next frame.
        const int buffer = recorder->acquire(!dropWhenBehind);
        // Dropped means no buffer was free. The frame is only counted in dropped, and current does
        // not move.
        if (buffer == FrameQueue::Failed) return -1;
        if (buffer == FrameQueue::Dropped) {
            ++dropped;
            logPrintf("CZRMovie::addImage: frame %i dropped, the disc is behind\n", source->frameNumber);
            return count;
        }
        // Queue buffers hold packed rows, so the stride is rowBytes.
        view.viewBuffer(recorder->buffer(buffer), templateImage.width, templateImage.height,
                        templateImage.rowBytes, templateImage.colourSet, recorder->poolEnd());
        view.extractfrom(source, fieldMode, streamCopy);
        // Frames are numbered in recording order; the slot follows from it.
        recorder->submit(buffer, filled ? allocated + current : current);
    } else {
        viewSlot(current); // the user interface may have selected another frame meanwhile
        view.extractfrom(source, fieldMode);
    }
    // The header goes to the slot just filled, before advance() moves current on.
    headers[size_t(current)] = {uint32_t(view.frameNumber), view.fieldMode, view.xOrigin,
                                view.frameYOrigin()};
    return advanceAfter ? advance() : count;
}

const CZRimage* CZRMovie::lastRecorded() {
    // Nothing is returned before the first frame.
    if (count == 0 || allocated < 1) return nullptr;
    if (recorder) return &view; // the buffer submitted last
    if (mode != MovieMode::Memory || !block) return nullptr;
    // The slot before current, wrapping: with current 0 and 10 slots it is slot 9.
    const int slot = (current + allocated - 1) % allocated;
    const int64_t frameBytes = int64_t(templateImage.stride) * templateImage.height;
    peekView.viewBuffer(block.get() + frameBytes * slot, templateImage.width, templateImage.height,
                        templateImage.stride, templateImage.colourSet, block.get() + blockSize);
    peekView.fieldMode = templateImage.fieldMode;
    peekView.xOrigin = 0;
    peekView.setYOrigin(0);
    applyHeader(slot, peekView);
    return &peekView;
}

// Moves to the next slot. At the end of the ring it wraps to 0 and marks the ring filled. An AVI
// recording then stops after one pass; other recordings stop unless loop is set. Returns -1 to
// stop, otherwise count, which is capped at allocated.
int CZRMovie::advance() {
    bool stop = false;
    if (++current >= allocated) {
        current = 0;
        stop = mode == MovieMode::RecordingAvi || !loop;
        filled = 1;
    }
    if (count < allocated) ++count;
    if (mode == MovieMode::Memory) viewSlot(current);
    oldest = current; // the slot about to be overwritten holds the oldest frame
    return stop ? -1 : count;
}

int CZRMovie::stopRecording() {
    logPrintf("CZRMovie::stopRecording...");
    // The camera stops feeding this movie before its storage changes.
    if (MovieAcquisition* acquisition = movieAcquisition(); acquisition && acquisition->isFeeding(*this))
        acquisition->stopFeeding(*this);
    // The file is finished and reopened as a movie to play. close()'s error is saved first and put
    // back after doOpen, so the user sees why the recording ended.
    if (recording()) {
        std::string name = fileName;
        close(); // finishes the writer and writes the trailer
        std::string failure = error;
        fileName = name;
        doOpen();
        if (!failure.empty()) {
            error = failure;
            userPrompts().message(error);
        }
    } else if (mode == MovieMode::Memory) {
        // A memory recording is marked modified so that closing it is logged.
        modified = 1;
    }
    rate = int(std::lround(acquisitionFps() * 1000));
    scale = 1000;
    selectImage(0);
    logPrintf("....CZRMovie::stopRecording: %s filled imagecount=%i\n", filled ? "was" : "not", count);
    return count;
}

// For "clip.avi" this gives "clip-unencoded.mve", or "clip-unencoded_1.mve", "_2" and so on while
// that name is taken. symlink_status makes a dangling link count as taken.
std::string CZRMovie::unencodedName(const std::string& aviName) {
    const std::string stem = fs::path(aviName).replace_extension().string() + "-unencoded";
    std::error_code ec;
    std::string candidate = stem + ".mve";
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = stem + "_" + std::to_string(n) + ".mve";
    return candidate;
}

// Closes the movie file and opens the AVI in its place. If the AVI cannot be opened, the movie
// file is reopened with the AVI's error kept. Only after success is the movie file deleted; a
// failed delete is only logged.
bool CZRMovie::adoptEncodedAvi() {
    if (!encodePending()) return false;
    const std::string unencoded = fileName;
    const std::string avi = aviTarget;
    // Restored after reopening, whichever file ends up open, so the camera's rate stays.
    const int keptRate = rate, keptScale = scale; // the camera's, as the recording stopped
    close();
    fileName = avi;
    if (!doOpen()) {
        const std::string why = error;
        fileName = unencoded;
        doOpen();
        rate = keptRate;
        scale = keptScale;
        error = why;
        return false;
    }
    aviTarget.clear();
    rate = keptRate;
    scale = keptScale;
    std::error_code ec;
    fs::remove(unencoded, ec);
    if (ec) logPrintf("cannot remove %s: %s\n", unencoded.c_str(), ec.message().c_str());
    return true;
}

int CZRMovie::stopRecordingFed() {
    MovieAcquisition* acquisition = movieAcquisition();
    // Does nothing, and returns count, unless the acquisition is feeding this movie.
    if (!acquisition || !acquisition->isFeeding(*this)) return count;
    logPrintf("CZRMovie::stopRecording...");
    acquisition->stopFeeding(*this);
    return stopRecording();
}

bool CZRMovie::finishRecordingFile() {
    bool ok = true;
    // The trailer's frame count and oldest slot: the whole ring once it has wrapped, otherwise the
    // frames recorded.
    int trailerCount = filled ? allocated : count;
    int trailerOldest = oldest;
    if (recorder) {
        ok = recorder->finish();
        if (!ok) {
            // Keep what was written: before the ring wrapped, the frames in front of
            // the failed one; after, the whole ring with the failed slot oldest.
            const int sequence = recorder->failedNumber();
            // Example with 100 slots: a failure at frame 40 keeps frames 0 to 39. A failure at
            // frame 130 keeps all 100, with slot 30 oldest.
            if (sequence < allocated) {
                trailerCount = trailerOldest = std::max(sequence, 0);
            } else {
                trailerCount = allocated;
                trailerOldest = sequence % allocated;
            }
            error = "Recording stopped: writing \"" + fileName + "\" failed (" + recorder->error() +
                    "). The " + std::to_string(trailerCount) + " frames written before are kept.";
            logPrintf("%s\n", error.c_str());
        }
        // The queue ends before the file is truncated and closed, since its writer uses the file.
        recorder.reset();
    }
    // Only a wrapped ring that finished cleanly keeps every slot's bytes; otherwise the data ends
    // after trailerCount frames.
    const int64_t end = dataOffset + frameStride * (filled && ok ? allocated : trailerCount);
    logPrintf("count=%i,oldest=%i\n", trailerCount, trailerOldest);
    // Cut a frame the disc could only take in part, so the trailer ends the file.
    if (!file.truncate(end) || !writeMovieTrailer(file, end, trailerCount, trailerOldest)) {
        // A queue error already set is kept, since it is what stopped the recording.
        if (error.empty())
            error = "Recording stopped: the end of \"" + fileName + "\" could not be written (" +
                    file.errorText() + ").";
        logPrintf("%s\n", error.c_str());
        ok = false;
    }
    // Closed even when the trailer failed.
    file.close();
    return ok;
}

// ---- frames ----------------------------------------------------------------

void CZRMovie::applyHeader(int slot, CZRimage& image) const {
    // Only a known header overrides what the image already has.
    if (slot < 0 || size_t(slot) >= headers.size() || !headers[size_t(slot)].known()) return;
    const FrameHeader& h = headers[size_t(slot)];
    image.frameNumber = int(h.frameNumber);
    image.fieldMode = h.fieldMode;
    image.xOrigin = h.x;
    image.setYOrigin(h.y);
}

bool CZRMovie::readSlot(int slot, CZRimage& image) {
    bool ok = false;
    // Used only when this slot's header is still unknown. Frames are numbered 2 * slot unless a
    // per-frame record says otherwise.
    FrameHeader fallback{uint32_t(2 * slot), image.fieldMode, 0, 0};
    if (mode == MovieMode::File && file.isOpen()) {
        const int64_t at = dataOffset + frameStride * slot;
        if (perFrameRecords) {
            uint8_t bytes[36];
            ZrgHeader h;
            // Each frame starts with its own header of at most 36 bytes. Its size, width, height
            // and colour set must match the image, and the pixel rows start headerSize bytes into
            // the frame.
            size_t n = size_t(std::min<int64_t>(36, frameStride));
            ok = file.readAt(at, bytes, n) && decodeImageHeader(bytes, n, h) && h.width == image.width &&
                 h.height == image.height && h.colourSet == image.colourSet &&
                 file.readRows(at + h.headerSize, image);
            if (ok) {
                image.frameNumber = h.frameNumber;
                image.fieldMode = h.fieldMode;
                image.xOrigin = h.xOrigin;
                image.yOrigin = h.yOrigin;
                fallback = {uint32_t(h.frameNumber), h.fieldMode, h.xOrigin, image.frameYOrigin()};
            }
        } else {
            ok = file.readRows(at, image);
        }
        if (!ok) logPrintf("movie: cannot read frame %i of %s\n", slot, fileName.c_str());
    } else if (mode == MovieMode::Avi && aviIn) {
        // AVI frames have no headers of their own, so they take the 2 * slot numbering.
        ok = aviIn->readFrame(slot, image);
        if (ok)
            image.frameNumber = 2 * slot;
        else
            logPrintf("NULL%i\n", slot);
    }
    // Only a successful read fills an unknown header, so a failed read does not store made-up
    // offsets.
    if (ok && size_t(slot) < headers.size() && !headers[size_t(slot)].known())
        headers[size_t(slot)] = fallback;
    return ok;
}

// Processing into a new movie file reads each frame straight into a buffer of
// the output's writer, which later writes that very buffer: no copy between.
bool CZRMovie::readIntoWriter(int slot) {
    // Only plain movie files whose frames are packed rows with exactly the output's frame size can
    // be read straight into a writer buffer.
    if (!processWriter || count == 0 || mode != MovieMode::File || perFrameRecords ||
        templateImage.stride != templateImage.rowBytes || processFrameBytes != movieFrameBytes(templateImage))
        return false;
    // A frame read again reuses the buffer it holds.
    if (viewWriterBuffer < 0) viewWriterBuffer = processWriter->acquire(true);
    if (viewWriterBuffer < 0) return false;
    uint8_t* rows = processWriter->buffer(viewWriterBuffer);
    view.viewBuffer(rows, templateImage.width, templateImage.height, templateImage.stride,
                    templateImage.colourSet, rows + processFrameBytes);
    view.fieldMode = templateImage.fieldMode;
    viewInWriter = true;
    // The call returns true once the view is in the writer's buffer, whether or not the read
    // filled it.
    readSlot(slot, view);
    return true;
}

// The writer's buffers go with the writer: the frame shown moves to the template.
void CZRMovie::moveViewOutOfWriter() {
    // Copies the pixels into the template and re-points the view there. The frame number, field
    // mode and origins are saved before viewTemplate and put back after.
    if (!viewInWriter) return;
    viewInWriter = false;
    viewWriterBuffer = -1;
    for (int y = 0; y < view.height; ++y)
        std::memcpy(templateImage.row(y), view.row(y), size_t(templateImage.rowBytes));
    const int frameNumber = view.frameNumber, fieldMode = view.fieldMode, x = view.xOrigin, y = view.yOrigin;
    viewTemplate();
    view.frameNumber = frameNumber;
    view.fieldMode = fieldMode;
    view.xOrigin = x;
    view.yOrigin = y;
}

CZRimage* CZRMovie::selectImage(int i) {
    // While frames come in, `current` is the slot they go to: it stays.
    MovieAcquisition* acquisition = movieAcquisition();
    if (recording() || (acquisition && acquisition->isFeeding(*this))) return &view;
    // An index out of range selects frame 0.
    if (i < 0 || i >= count) i = 0;
    const int slot = imageIndex(i);
    // Processing writes each visited frame once, when it is left or selected
    // again (a second read would lose its changes).
    if (processing() && !currentWritten) writeProcessedFrame();
    // Moving to another frame means that frame still has to be written.
    if (i != current) currentWritten = false;
    if (mode == MovieMode::Memory) {
        viewSlot(slot);
    } else {
        if (!readIntoWriter(slot)) {
            moveViewOutOfWriter();
            if (count > 0 && (mode == MovieMode::File || mode == MovieMode::Avi))
                readSlot(slot, templateImage);
            viewTemplate();
        }
        view.frameNumber = templateImage.frameNumber;
        view.fieldMode = templateImage.fieldMode;
        view.xOrigin = templateImage.xOrigin;
        view.yOrigin = templateImage.yOrigin;
    }
    // A known header overrides the frame's own values.
    applyHeader(slot, view);
    // current holds the frame index, not the slot.
    current = i;
    return &view;
}

int CZRMovie::getImage(int i, CZRimage& destination) {
    if (i < 0 || i >= count) i = 0;
    const int slot = imageIndex(i);
    // Reading into the movie's own view means selecting that frame. Returns the index used (0
    // after an out-of-range request) or -1.
    if (&destination == &view) return selectImage(i) ? i : -1;
    if (!destination.setColourSet(templateImage.colourSet) ||
        !destination.resizedata(templateImage.width, templateImage.height, templateImage.bytesPerPixel))
        return -1;
    destination.fieldMode = templateImage.fieldMode;
    if (mode == MovieMode::Memory) {
        // A memory movie copies row by row, so the destination keeps its own stride.
        if (!block || count == 0) return -1;
        const int64_t frameBytes = int64_t(templateImage.stride) * templateImage.height;
        const uint8_t* start = block.get() + frameBytes * slot;
        for (int y = 0; y < destination.height; ++y)
            std::memcpy(destination.row(y), start + int64_t(y) * templateImage.stride,
                        size_t(destination.rowBytes));
    } else if (count == 0 || !readSlot(slot, destination)) {
        return -1;
    }
    applyHeader(slot, destination);
    return i;
}

// Gives a read-only view without copying when it can: from the memory block, or from a mapped
// plain movie file. Otherwise the frame is copied into peekCopy. Returns null while recording or
// when there are no frames.
const CZRimage* CZRMovie::peekImage(int i) {
    if (recording() || count == 0) return nullptr;
    if (i < 0 || i >= count) i = 0;
    const int slot = imageIndex(i);
    const int64_t bytes = movieFrameBytes(templateImage);
    const uint8_t* rows = nullptr;
    int64_t stride = templateImage.rowBytes;
    if (mode == MovieMode::Memory && block) {
        rows = block.get() + int64_t(templateImage.stride) * templateImage.height * slot;
        stride = templateImage.stride;
    } else if (mode == MovieMode::File && !perFrameRecords && !processing()) {
        // Mapping needs frames without per-frame records and no processing in progress.
        rows = file.mapped(dataOffset + frameStride * slot, size_t(bytes));
    }
    if (!rows) return getImage(i, peekCopy) < 0 ? nullptr : &peekCopy;
    // Read-only pages: the view is handed out as const.
    auto* first = const_cast<uint8_t*>(rows);
    peekView.viewBuffer(first, templateImage.width, templateImage.height, int(stride),
                        templateImage.colourSet,
                        first + stride * (templateImage.height - 1) + templateImage.rowBytes);
    peekView.fieldMode = templateImage.fieldMode;
    peekView.frameNumber = 2 * slot;
    peekView.xOrigin = 0;
    peekView.setYOrigin(0);
    // An unknown header is filled from the defaults, as readSlot would do.
    if (size_t(slot) < headers.size() && !headers[size_t(slot)].known())
        headers[size_t(slot)] = {uint32_t(2 * slot), peekView.fieldMode, 0, 0};
    applyHeader(slot, peekView);
    return &peekView;
}

int CZRMovie::nextImage(int skip) {
    int next = current + 1;
    // Wraps to 0 after the last frame or on reaching skip: with 10 frames and current 9, the next
    // is 0.
    if (current >= count - 1 || next == skip) next = 0;
    selectImage(next);
    // A failed processing output ends the processing loop.
    return processFailed ? 0 : next;
}

FrameHeader CZRMovie::frameHeader(int i) const {
    int slot = imageIndex(i);
    // A slot without a header returns a default FrameHeader.
    return size_t(slot) < headers.size() ? headers[size_t(slot)] : FrameHeader{};
}

uint32_t CZRMovie::elapsedFields() const {
    if (count == 0 || headers.empty()) return 0;
    // Unknown headers count as 2 * slot, as readSlot numbers them.
    auto number = [&](int i) {
        int slot = imageIndex(i);
        // The slot is clamped into the headers.
        const FrameHeader& h = headers[size_t(std::min<size_t>(size_t(slot), headers.size() - 1))];
        return h.known() ? h.frameNumber : uint32_t(2 * slot);
    };
    // The fields between the first frame and the current one, from their frame numbers.
    return number(current) - number(0);
}

// ---- offsets ---------------------------------------------------------------

int CZRMovie::setOffsets(int x, int y, int first, int last) {
    // Sets the offsets of frames [first, last) to x, y. A frame whose header is still unknown is
    // selected first, so the read fills in its frame number and field mode before the offsets are
    // written. The previous frame is selected again at the end.
    normaliseRange(first, last);
    const int previous = current;
    for (int i = first; i < last; ++i) {
        int slot = imageIndex(i);
        if (size_t(slot) >= headers.size()) break;
        if (!headers[size_t(slot)].known()) selectImage(i);
        headers[size_t(slot)].x = x;
        headers[size_t(slot)].y = y;
    }
    selectImage(previous);
    return current;
}

void CZRMovie::addOffset(int dx, int dy) {
    view.xOrigin += dx;
    // The y offset is changed in frame rows, then stored back.
    view.setYOrigin(view.frameYOrigin() + dy);
    int slot = imageIndex(current);
    if (size_t(slot) < headers.size())
        headers[size_t(slot)] = {uint32_t(view.frameNumber), view.fieldMode, view.xOrigin,
                                 view.frameYOrigin()};
}

void CZRMovie::shiftLaterOffsets(int dx, int dy, int last) {
    // Only frames after the current one move.
    int first = current + 1;
    normaliseRange(first, last);
    for (int i = first; i < last; ++i) {
        int slot = imageIndex(i);
        if (size_t(slot) >= headers.size()) break;
        FrameHeader& h = headers[size_t(slot)];
        // Unknown headers would read as offsets 0, 0.
        if (!h.known()) h = {uint32_t(2 * slot), templateImage.fieldMode, 0, 0};
        h.x += dx;
        h.y += dy;
    }
}

// The area that holds every frame of the range at its offset. Width is the frame width - min x +
// max x: 640 pixels with x offsets from -5 to 12 gives 657. Height counts both fields when the
// view is a field.
OffsetBounds CZRMovie::offsetBounds(int first, int last) {
    normaliseRange(first, last);
    OffsetBounds b;
    int maxX = 0, maxY = 0;
    bool any = false;
    CZRimage scratch;
    for (int i = first; i < last; ++i) {
        int slot = imageIndex(i);
        if (size_t(slot) >= headers.size()) break;
        // An unknown header is read once so its offsets are known; the pixels in scratch are not
        // used.
        if (!headers[size_t(slot)].known()) getImage(i, scratch);
        const FrameHeader& h = headers[size_t(slot)];
        int x = h.known() ? h.x : 0, y = h.known() ? h.y : 0;
        if (!any) {
            b.minX = maxX = x;
            b.minY = maxY = y;
            any = true;
        }
        b.minX = std::min(b.minX, x);
        b.minY = std::min(b.minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        b.anyOffset = b.anyOffset || x != 0 || y != 0;
    }
    const int fullHeight = view.isField() ? templateImage.height * 2 : templateImage.height;
    b.width = templateImage.width - b.minX + maxX;
    b.height = fullHeight + maxY - b.minY;
    return b;
}

// ---- closing ---------------------------------------------------------------

void CZRMovie::close() {
    if (modified) logPrintf("closing modified movie!\n");
    if (processing()) {
        // Closed in the middle of processing: the output is abandoned.
        processOut = nullptr;
        moveViewOutOfWriter();
        processWriter.reset();
        processFile.reset();
        // An AVI recording's target is not a processing output, so it is left alone.
        if (aviOut && mode != MovieMode::RecordingAvi) closeAviOutput();
        // The output file is deleted only when processNameGiven is not set.
        if (!processNameGiven && !processName.empty()) std::remove(processName.c_str());
    }
    switch (mode) {
    case MovieMode::Avi:
        closeAVI();
        break;
    case MovieMode::RecordingAvi:
    case MovieMode::RecordingFile:
        finishRecordingFile();
        break;
    case MovieMode::File:
        file.close();
        break;
    default:
        break;
    }
    if (mode == MovieMode::Memory) return; // a movie in memory stays as it is
    block.reset();
    blockSize = 0;
    count = allocated = current = oldest = 0;
    mode = MovieMode::Closed;
    viewTemplate();
}

void CZRMovie::release() {
    // release() also clears the AVI target and deletes an unsaved temporary. Unlike close(), it
    // resets a memory movie too.
    aviTarget.clear(); // a recording not yet encoded stays in its movie file
    if (MovieAcquisition* acquisition = movieAcquisition(); acquisition && acquisition->isFeeding(*this))
        acquisition->stopFeeding(*this);
    // A temporary that processing made and nobody saved has no other owner:
    // left behind, they would use up the temporary names.
    const std::string unsavedTemporary =
        !linked && (mode == MovieMode::File || mode == MovieMode::Avi) ? fileName : std::string();
    close();
    if (!unsavedTemporary.empty()) std::remove(unsavedTemporary.c_str());
    block.reset();
    blockSize = 0;
    count = allocated = current = oldest = 0;
    filled = 0;
    mode = MovieMode::Closed;
    viewTemplate();
}
