#pragma once
// AviReader: the first video stream of an AVI file, decoded through FFmpeg
// (libavformat, libavcodec, libswscale) in place of the Video for Windows
// frame reader.
//
// Only a regular file is opened, with the AVI demuxer forced and no protocol
// but "file": the name comes from the user or from a document and must not
// reach anything else. Frames come out grey when the stream is grey (8-bit
// grey formats, a grey palette, a monochrome H.264 stream read from its luma
// plane exactly as stored) and as blue-green-red otherwise.
//
// Random access: frame i is found by seeking to the key frame at or before it
// and decoding forward, counting frames from the key frame; reading the next
// frame costs one decode and reading the same frame again none.

#include <cstdint>
#include <string>

class CZRimage;
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

struct AviStreamInfo {
    int streams = 0;
    int stream = -1; // index of the video stream read
    int width = 0;
    int height = 0;
    int frames = 0;
    int rate = 0; // frames per second = rate / scale, as the stream states it
    int scale = 0;
    bool grey = false;
    bool compressed = false;
    bool counted = false; // no usable index: the frames were counted
    std::string codec;
    uint32_t codecTag = 0;
    int bitsPerSample = 0;
};

class AviReader {
public:
    AviReader();
    ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    // Opens the file and decodes its first frame; logs what it finds. False
    // with a sentence for the user in `why`.
    bool open(const std::string& path, std::string& why);
    const AviStreamInfo& info() const { return info_; }
    // Frame i into `image` (resized to the stream's size, grey or colour).
    bool readFrame(int i, CZRimage& image);

private:
    bool seekTo(int i);
    bool decodeUntil(int i);
    bool convert(const AVFrame* frame, CZRimage& image);
    int keyFrameBefore(int i) const;
    int countFrames();
    void closeAll();

    AviStreamInfo info_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* work_ = nullptr;
    AVFrame* last_ = nullptr; // the last frame decoded, kept for reading it again
    int lastIndex_ = -1;
    int nextIndex_ = 0;   // index of the next frame the decoder gives
    bool synced_ = false; // nextIndex_ is known (a key frame was fed after a seek)
    bool eof_ = false;
    bool intraOnly_ = false;
    int64_t firstDts_ = 0;
    bool monochrome_ = false; // an H.264 stream without chroma
    bool spsSeen_ = false;
    uint8_t greyLevel_[256] = {}; // a grey palette: index -> grey value
    uint32_t palette_[256] = {};  // the stream format's palette (8-bit bitmaps)
    bool hasPalette_ = false;
    bool paletteSent_ = false;
};
