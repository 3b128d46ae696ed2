#pragma once
// AviWriter: writes frames into an AVI file through FFmpeg (libavformat and
// libavcodec), in place of the Video for Windows file and compressor calls.
//
// Encoders: uncompressed bitmaps ("DIB ": 8-bit with a grey palette, or 24-bit
// blue-green-red, rows top-down), lossless H.264 (libx264 with qp 0: grey
// frames as a monochrome stream, colour frames through libx264rgb) and FFV1.
// Both lossless encoders give back exactly the frames written. The Windows
// COMPVARS structure has no counterpart: the encoder choice is all it held
// that callers rely on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZRimage;
struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;

enum class AviCodec { Uncompressed, X264, Ffv1 };

class AviWriter {
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Frames of width x height, grey (one byte per pixel) or blue-green-red,
    // at rate / scale frames per second. False with the reason in `why`.
    bool open(const std::string& path, AviCodec codec, int width, int height, bool grey, int rate, int scale,
              std::string& why);
    // One frame from an image of the writer's size and kind.
    bool write(const CZRimage& image, std::string& why);
    // One frame from stored rows without padding (width * bytes per pixel each).
    bool writeRows(const uint8_t* rows, std::string& why);
    // Flushes the encoder and writes the index; false when anything failed.
    bool finish(std::string& why);

    bool isOpen() const { return format_ != nullptr; }
    int frames() const { return frames_; }
    AviCodec codec() const { return codec_; }

    static bool available(AviCodec codec);
    // The four-character handler written in the stream header.
    static const char* handler(AviCodec codec);
    // What the user is shown when choosing an encoder.
    static const char* label(AviCodec codec);

private:
    template <typename RowSource> bool writeFrame(RowSource rowAt, std::string& why);
    bool drain(bool flushing, std::string& why);
    void closeAll();

    AviCodec codec_ = AviCodec::Uncompressed;
    int width_ = 0, height_ = 0;
    int rate_ = 1, scale_ = 1;
    bool grey_ = true;
    int frames_ = 0;
    bool failed_ = false;
    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<uint8_t> raw_; // one uncompressed frame, bitmap rows
};
