/*
 * Writes frames into an AVI through libavformat, either as raw bitmap packets or through a
 * libavcodec encoder. open() checks the size and rate, builds one video stream with one time-base
 * tick per frame, and prepares either a padded raw buffer or an encoder with a reusable frame. It
 * then opens the path through the file protocol only and writes the header. write() and
 * writeRows() both go through writeFrame(), which takes a row accessor, so strided images and
 * packed rows share one path; drain() moves encoded packets to the file. finish() flushes, writes
 * the trailer and frees everything. After a failed frame, failed_ blocks further writes.
 */
#include "core/movie/AviWriter.h"

#include "core/image/CZRimage.h"
#include "core/movie/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace {
// Grey frames go to plain libx264 as a monochrome stream; colour frames need libx264rgb, which
// takes blue-green-red without converting to YUV. Uncompressed has no encoder.
const char* encoderName(AviCodec codec, bool grey) {
    switch (codec) {
    case AviCodec::X264:
        return grey ? "libx264" : "libx264rgb";
    case AviCodec::Ffv1:
        return "ffv1";
    default:
        return nullptr;
    }
}

std::string ffmpegError(int code) {
    // Zero-filled, so the text is terminated even if av_strerror writes nothing.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One second of frames between key frames: random access decodes at most that many.
constexpr int KeyFrameInterval = 30;
} // namespace

AviWriter::~AviWriter() {
    if (format_) {
        std::string ignored;
        finish(ignored);
    }
    closeAll();
}

bool AviWriter::available(AviCodec codec) {
    // Both the grey and the colour encoder must exist, because whether frames are grey is only
    // known at open(). For FFV1 both names are "ffv1".
    if (codec == AviCodec::Uncompressed) return true;
    return avcodec_find_encoder_by_name(encoderName(codec, true)) &&
           avcodec_find_encoder_by_name(encoderName(codec, false));
}

// Always four characters; the uncompressed handler is padded with a space.
const char* AviWriter::handler(AviCodec codec) {
    switch (codec) {
    case AviCodec::X264:
        return "x264";
    case AviCodec::Ffv1:
        return "FFV1";
    default:
        return "DIB ";
    }
}

const char* AviWriter::label(AviCodec codec) {
    switch (codec) {
    case AviCodec::X264:
        return "x264 (lossless H.264)";
    case AviCodec::Ffv1:
        return "FFV1 (lossless)";
    default:
        return "Full Frames (Uncompressed)";
    }
}

void AviWriter::closeAll() {
    // avformat_free_context does not close the I/O context, so the file is closed first. The free
    // calls all accept null, so this also cleans up a half-finished open().
    if (format_ && format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
    stream_ = nullptr;
    avcodec_free_context(&encoder_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    raw_.clear();
}

bool AviWriter::open(const std::string& path, AviCodec codec, int width, int height, bool grey, int rate,
                     int scale, std::string& why) {
    // A writer that is still open is dropped here without a trailer; call finish() first to keep
    // its file.
    closeAll();
    codec_ = codec;
    width_ = width;
    height_ = height;
    grey_ = grey;
    frames_ = 0;
    failed_ = false;
    path_ = path;
    rate_ = rate;
    scale_ = scale;
    routeFfmpegLog();
    // Every failure frees everything, so isOpen() is false after a refused open.
    auto fail = [&](const std::string& reason) {
        why = reason;
        closeAll();
        return false;
    };
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return fail("impossible frame size");
    if (rate < 1 || scale < 1) return fail("the frame rate must be positive");
    if (avformat_alloc_output_context2(&format_, av_guess_format("avi", nullptr, nullptr), nullptr, nullptr) <
        0)
        return fail("no AVI writer");
    stream_ = avformat_new_stream(format_, nullptr);
    packet_ = av_packet_alloc();
    if (!stream_ || !packet_) return fail("not enough memory");
    // One tick per frame. For example, rate 30000 and scale 1000 give a time base of 1000/30000,
    // that is 1/30 s, so a frame's pts is its index.
    const AVRational frameTime{scale, rate};
    stream_->time_base = frameTime;
    stream_->avg_frame_rate = AVRational{rate, scale};

    if (codec == AviCodec::Uncompressed) {
        // Bitmap rows padded to four bytes; grey frames carry a grey palette.
        AVCodecParameters* par = stream_->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->codec_tag = 0;
        par->format = grey ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
        par->bits_per_coded_sample = grey ? 8 : 24;
        par->width = width;
        par->height = height;
        // Rows padded to a multiple of four bytes. Grey at width 1001: (8*1001+31)/32*4 = 1004
        // bytes. Colour at the same width: (24*1001+31)/32*4 = 3004 bytes instead of 3003. The
        // padding stays zero from this assign.
        raw_.assign(size_t((int64_t(par->bits_per_coded_sample) * width + 31) / 32 * 4) * size_t(height), 0);
    } else {
        const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(codec, grey));
        if (!encoder) return fail(std::string("FFmpeg has no ") + encoderName(codec, grey) + " encoder");
        encoder_ = avcodec_alloc_context3(encoder);
        frame_ = av_frame_alloc();
        if (!encoder_ || !frame_) return fail("not enough memory");
        encoder_->width = width;
        encoder_->height = height;
        encoder_->time_base = frameTime;
        encoder_->framerate = AVRational{rate, scale};
        // With a key frame every 30 frames, a reader seeking to any frame decodes at most 30
        // frames.
        encoder_->gop_size = KeyFrameInterval;
        // FFV1 colour takes four bytes per pixel; writeFrame widens the three-byte input rows into
        // it.
        encoder_->pix_fmt = grey                      ? AV_PIX_FMT_GRAY8
                            : codec == AviCodec::Ffv1 ? AV_PIX_FMT_BGR0
                                                      : AV_PIX_FMT_BGR24;
        AVDictionary* options = nullptr;
        if (codec == AviCodec::X264) {
            // Lossless (qp 0), and fast enough to keep up with a camera.
            av_dict_set(&options, "qp", "0", 0);
            av_dict_set(&options, "preset", "ultrafast", 0);
        }
        int r = avcodec_open2(encoder_, encoder, &options);
        av_dict_free(&options);
        if (r < 0) return fail("the encoder refuses the frames: " + ffmpegError(r));
        // Copied after avcodec_open2, so the stream header carries what the opened encoder settled
        // on, including any extradata.
        if (avcodec_parameters_from_context(stream_->codecpar, encoder_) < 0)
            return fail("encoder parameters");
        frame_->format = encoder_->pix_fmt;
        frame_->width = width;
        frame_->height = height;
        // Allocated once and reused for every frame.
        if (av_frame_get_buffer(frame_, 0) < 0) return fail("not enough memory");
    }

    AVDictionary* io = nullptr;
    // The path gets a "file:" prefix and only the file protocol is allowed, so a name that
    // contains a colon is still taken as a local path.
    av_dict_set(&io, "protocol_whitelist", "file", 0);
    int r = avio_open2(&format_->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE, nullptr, &io);
    av_dict_free(&io);
    if (r < 0) return fail("cannot create the file: " + ffmpegError(r));
    r = avformat_write_header(format_, nullptr);
    if (r < 0) return fail("cannot write the file: " + ffmpegError(r));
    return true;
}

bool AviWriter::write(const CZRimage& image, std::string& why) {
    // The image must be the stream's size; a colour image needs a colour stream, and any other
    // colour set needs a grey stream.
    if (image.width != width_ || image.height != height_ || (image.colourSet == ColourSet::Colour) == grey_) {
        why = "the frame does not fit the AVI stream";
        return false;
    }
    return writeFrame([&](int y) { return image.row(y); }, why);
}

bool AviWriter::writeRows(const uint8_t* rows, std::string& why) {
    // Packed input: 640 grey pixels are 640 bytes per row, and 640 colour pixels are 1920.
    const size_t rowBytes = size_t(width_) * (grey_ ? 1 : 3);
    return writeFrame([&](int y) { return rows + size_t(y) * rowBytes; }, why);
}

template <typename RowSource> bool AviWriter::writeFrame(RowSource rowAt, std::string& why) {
    if (!format_ || failed_) {
        why = "the AVI file is not open";
        return false;
    }
    const size_t rowBytes = size_t(width_) * (grey_ ? 1 : 3);
    int r;
    if (codec_ == AviCodec::Uncompressed) {
        // The padded row length comes back from the buffer size set in open().
        const size_t padded = raw_.size() / size_t(height_);
        for (int y = 0; y < height_; ++y) std::memcpy(raw_.data() + size_t(y) * padded, rowAt(y), rowBytes);
        r = av_new_packet(packet_, int(raw_.size()));
        if (r >= 0) {
            std::memcpy(packet_->data, raw_.data(), raw_.size());
            // The grey palette is attached only to the first packet, as palette side data. Entry c
            // is opaque grey c, for example 128 gives 0xFF808080.
            if (grey_ && frames_ == 0) {
                uint8_t* palette = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
                for (int c = 0; palette && c < 256; ++c) {
                    uint32_t argb = 0xFF000000u | uint32_t(c) << 16 | uint32_t(c) << 8 | uint32_t(c);
                    std::memcpy(palette + 4 * c, &argb, 4);
                }
            }
            packet_->pts = packet_->dts = frames_;
            packet_->duration = 1;
            packet_->flags |= AV_PKT_FLAG_KEY;
            packet_->stream_index = stream_->index;
            // avformat_write_header may change the stream's time base, so the frame count is
            // rescaled from one tick per frame.
            av_packet_rescale_ts(packet_, AVRational{scale_, rate_}, stream_->time_base);
            r = av_write_frame(format_, packet_);
            av_packet_unref(packet_);
        }
    } else {
        // The encoder may still hold a reference to the last frame's buffer; making the frame
        // writable gives a buffer that is not shared before it is overwritten.
        r = av_frame_make_writable(frame_);
        if (r >= 0) {
            for (int y = 0; y < height_; ++y) {
                uint8_t* out = frame_->data[0] + ptrdiff_t(y) * frame_->linesize[0];
                const uint8_t* in = rowAt(y);
                if (encoder_->pix_fmt == AV_PIX_FMT_BGR0) {
                    for (int x = 0; x < width_; ++x) {
                        out[4 * x] = in[3 * x];
                        out[4 * x + 1] = in[3 * x + 1];
                        out[4 * x + 2] = in[3 * x + 2];
                        out[4 * x + 3] = 0;
                    }
                } else {
                    std::memcpy(out, in, rowBytes);
                }
            }
            // Counted in the encoder's time base, where one tick is one frame.
            frame_->pts = frames_;
            r = avcodec_send_frame(encoder_, frame_);
        }
        // Encoders may hold frames back; drain writes whatever packets are ready now and leaves
        // the rest for later calls or for finish().
        if (r >= 0 && !drain(false, why)) return false;
    }
    // AVIO can record a write error without av_write_frame returning one, so the I/O context's
    // error is checked too.
    if (r < 0 || (format_->pb && format_->pb->error < 0)) {
        failed_ = true;
        why = "cannot write \"" + path_ + "\": " + ffmpegError(r < 0 ? r : format_->pb->error);
        return false;
    }
    // Only frames that were accepted are counted.
    ++frames_;
    return true;
}

// Pulls packets until the encoder wants more input (EAGAIN) or, when flushing, has nothing left
// (EOF). Each packet is moved from the encoder's time base to the stream's before it is written.
bool AviWriter::drain(bool flushing, std::string& why) {
    for (;;) {
        int r = avcodec_receive_packet(encoder_, packet_);
        if (r == AVERROR(EAGAIN) || (flushing && r == AVERROR_EOF)) return true;
        if (r >= 0) {
            av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            r = av_write_frame(format_, packet_);
            av_packet_unref(packet_);
        }
        if (r < 0) {
            failed_ = true;
            why = "cannot write \"" + path_ + "\": " + ffmpegError(r);
            return false;
        }
    }
}

bool AviWriter::finish(std::string& why) {
    // Once closed, it reports the outcome kept in failed_, so a second finish(), such as the
    // destructor's, agrees with the first.
    if (!format_) return !failed_;
    bool ok = !failed_;
    // A null frame starts the flush. After an earlier failure the flush is skipped, but the
    // trailer is still written below.
    if (encoder_ && ok && avcodec_send_frame(encoder_, nullptr) >= 0) ok = drain(true, why);
    int r = av_write_trailer(format_);
    // Only the first error's message is kept in `why`.
    if (r < 0 && ok) {
        why = "cannot finish \"" + path_ + "\": " + ffmpegError(r);
        ok = false;
    }
    if (format_->pb) {
        // Buffered bytes are flushed before checking the I/O error, so a late write failure is
        // still reported.
        avio_flush(format_->pb);
        if (format_->pb->error < 0 && ok) {
            why = "cannot write \"" + path_ + "\": " + ffmpegError(format_->pb->error);
            ok = false;
        }
        if (avio_closep(&format_->pb) < 0 && ok) {
            why = "cannot close \"" + path_ + "\"";
            ok = false;
        }
    }
    closeAll();
    // Set after closeAll so it outlives the contexts and is what a later finish() returns.
    failed_ = !ok;
    return ok;
}
