/*
 * Opens an AVI file through FFmpeg, limited to the file protocol and the avi demuxer, and picks
 * the first video stream that is not an attached picture. Its size, codec, frame rate and frame
 * count go into info_, with rate and scale read from the stream header in the file itself. open
 * decodes frame 0 to decide whether the pictures are grey; they are grey for a grey pixel format,
 * a monochrome H.264 sequence parameter set, or a palette whose entries have equal components.
 * readFrame either decodes forward from the current position or seeks to the key frame before the
 * target, then decodes until the frame numbers match, and keeps that frame in last_. Frame i is
 * addressed as timestamp firstDts_ + i throughout, and convert copies or scales the kept frame
 * into a CZRimage of grey or BGR bytes.
 */
#include "core/movie/AviReader.h"

#include "core/image/CZRimage.h"
#include "core/movie/FfmpegLog.h"
#include "core/shell/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {
// Widths and heights above this are refused in open.
constexpr int MaxSide = 16384;

// Tag bytes are taken low byte first; any non-printable byte becomes '.'.
std::string fourcc(uint32_t tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        char c = char((tag >> (8 * i)) & 0xFF);
        s[size_t(i)] = c >= 32 && c < 127 ? c : '.';
    }
    return s;
}

// Builds the four-character type codes that are printed to the log.
uint32_t streamType(AVMediaType type) {
    auto tag = [](const char* t) {
        return uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    };
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return tag("vids");
    case AVMEDIA_TYPE_AUDIO:
        return tag("auds");
    case AVMEDIA_TYPE_SUBTITLE:
        return tag("txts");
    default:
        return tag("dats");
    }
}

// Reads the bits of a sequence parameter set (emulation prevention removed).
class BitReader {
public:
    // Drops each 0x03 that follows two zero bytes (the emulation-prevention byte) and keeps at
    // most 64 bytes, which is enough for the first fields.
    BitReader(const uint8_t* nal, size_t n) {
        for (size_t i = 0; i < n && bytes_.size() < 64; ++i) {
            if (i >= 2 && nal[i] == 3 && nal[i - 1] == 0 && nal[i - 2] == 0) continue;
            bytes_.push_back(nal[i]);
        }
    }
    // Bits are read most significant first; reading fails past the last byte.
    bool bit(unsigned& out) {
        if (pos_ >= bytes_.size() * 8) return false;
        out = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return true;
    }
    // Reads n bits into out, most significant first; n 0 yields 0.
    bool bits(int n, unsigned& out) {
        out = 0;
        for (unsigned b; n-- > 0;) {
            if (!bit(b)) return false;
            out = out << 1 | b;
        }
        return true;
    }
    // Unsigned Exp-Golomb: counts the zeros before a 1, then reads that many bits, giving 2^zeros
    // − 1 + rest. Example: 00111 gives zeros 2 and rest 3, so 6. More than 31 zeros fails.
    bool expGolomb(unsigned& out) {
        int zeros = 0;
        for (unsigned b = 0; bit(b) && b == 0;)
            if (++zeros > 31) return false;
        unsigned rest;
        if (!bits(zeros, rest)) return false;
        out = (1u << zeros) - 1 + rest;
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Whether a sequence parameter set (starting with its NAL header) declares
// monochrome (4:0:0) pictures; only the high profiles carry the chroma format.
bool spsMonochrome(const uint8_t* nal, size_t n) {
    // Reads the NAL header byte, profile_idc, 16 bits of constraint flags and level, and the
    // parameter set id; only the listed profiles carry chroma_format_idc next, and a value of 0
    // means 4:0:0.
    BitReader r(nal, n);
    unsigned header, profile, skipped, id, chroma;
    if (!r.bits(8, header) || !r.bits(8, profile) || !r.bits(16, skipped) || !r.expGolomb(id)) return false;
    static constexpr unsigned HighProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(HighProfiles), std::end(HighProfiles), profile) == std::end(HighProfiles))
        return false;
    return r.expGolomb(chroma) && chroma == 0;
}

// Looks for a sequence parameter set in Annex B data or an avcC record.
// Returns 1 monochrome, 0 with chroma, -1 none found.
int h264Monochrome(const uint8_t* p, size_t n) {
    // A first byte of 1 marks an avcC record. Its byte 5 holds the count of parameter sets in its
    // low 5 bits, bytes 6–7 the length of the first set, and that set starts at byte 8; only the
    // first is read.
    if (!p || n < 5) return -1;
    if (p[0] == 1 && n > 8) { // avcC
        if ((p[5] & 0x1F) == 0) return -1;
        size_t length = size_t(p[6]) << 8 | p[7];
        return spsMonochrome(p + 8, std::min(length, n - 8)) ? 1 : 0;
    }
    // Annex B scan: after each 00 00 01 start code, NAL type 7 is a sequence parameter set; for
    // any other type the two bytes of the code are skipped. A four-byte start code is found one
    // byte in.
    for (size_t i = 0; i + 3 < n; ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if ((p[i + 3] & 0x1F) == 7) return spsMonochrome(p + i + 3, n - i - 3) ? 1 : 0;
            i += 2;
        }
    }
    return -1;
}

// The rate and scale the header of stream `index` states, found by walking the
// file's header list. FFmpeg repairs a zero scale from the frame period; a
// stream that states one is refused instead.
bool statedRate(const std::string& path, int index, uint32_t& rate, uint32_t& scale) {
    // Only the first 256 KiB are read; a header list that extends beyond that is not found, and
    // the caller then falls back to FFmpeg's time base.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> head(256 << 10); // the header list comes first
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    auto id = [&](size_t at, const char* name) {
        return at + 4 <= head.size() && std::memcmp(&head[at], name, 4) == 0;
    };
    auto word = [&](size_t at) {
        return uint32_t(head[at]) | uint32_t(head[at + 1]) << 8 | uint32_t(head[at + 2]) << 16 |
               uint32_t(head[at + 3]) << 24;
    };
    // Calls `each(chunk start, data start, data end)` for the chunks in [begin, end).
    auto chunks = [&](size_t begin, size_t end, auto&& each) {
        for (size_t at = begin; at + 8 <= end;) {
            // RIFF chunks are a 4-byte id, a little-endian 4-byte size and data padded to even
            // length; size 5 moves on by 8 + 6. A size that runs past the end stops the walk.
            size_t size = word(at + 4), data = at + 8, next = data + size + (size & 1);
            if (size > end - data) return;
            if (each(at, data, data + size)) return;
            at = next;
        }
    };
    if (head.size() < 12 || !id(0, "RIFF") || !id(8, "AVI ")) return false;
    bool found = false;
    int stream = 0;
    // Only the first "hdrl" list is searched. Its "strl" lists are counted in order to reach
    // stream `index`, and in that list the first "strh" of at least 28 bytes gives dwScale at
    // offset 20 and dwRate at offset 24.
    chunks(12, head.size(), [&](size_t at, size_t data, size_t end) {
        if (!id(at, "LIST") || !id(data, "hdrl")) return false;
        chunks(data + 4, end, [&](size_t inner, size_t listData, size_t listEnd) {
            if (!id(inner, "LIST") || !id(listData, "strl")) return false;
            if (stream++ != index) return false;
            chunks(listData + 4, listEnd, [&](size_t c, size_t d, size_t e) {
                if (!id(c, "strh") || e - d < 28) return false;
                scale = word(d + 20);
                rate = word(d + 24);
                found = true;
                return true;
            });
            return true;
        });
        return true;
    });
    return found;
}

// Grey means at most two components (luma and possibly alpha), no palette and no RGB flag.
bool greyFormat(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(format));
    return d && d->nb_components <= 2 && !(d->flags & AV_PIX_FMT_FLAG_PAL) &&
           !(d->flags & AV_PIX_FMT_FLAG_RGB);
}
} // namespace

AviReader::AviReader() = default;

AviReader::~AviReader() {
    closeAll();
}

// av_frame_free, av_packet_free and avcodec_free_context set their pointers to null; scaler_ is
// cleared by hand. This lets closeAll run again on a partly opened or already closed reader.
void AviReader::closeAll() {
    av_frame_free(&last_);
    av_frame_free(&work_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
    lastIndex_ = -1;
    hasPalette_ = paletteSent_ = false;
}

bool AviReader::open(const std::string& path, std::string& why) {
    closeAll();
    info_ = AviStreamInfo{};
    routeFfmpegLog();
    // Each failure logs, sets the reason and closes again, so a failed open leaves the reader
    // closed.
    auto fail = [&](const char* line, const std::string& reason) {
        if (line) logPrintf("%s", line);
        why = reason;
        closeAll();
        return false;
    };
    // Anything that is not a regular file is refused before FFmpeg sees it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("failed AVI file open.", "\"" + path + "\" is not a file that can be read.");

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const AVInputFormat* avi = av_find_input_format("avi");
    // "file:" keeps a name with a colon from being taken for another protocol.
    int r = avformat_open_input(&format_, ("file:" + path).c_str(), avi, &options);
    av_dict_free(&options);
    if (r < 0) return fail("failed AVI file open.", "\"" + path + "\" is not an AVI file FFmpeg can read.");
    if (avformat_find_stream_info(format_, nullptr) < 0)
        return fail("bad avi info.get stream failed.\n", "The AVI file \"" + path + "\" is damaged.");

    info_.streams = int(format_->nb_streams);
    logPrintf("number of streams=%i\n", info_.streams);
    // The file capabilities of Video for Windows have no counterpart here.
    logPrintf("dwCaps=%x\n", 0u);
    AVStream* video = nullptr;
    // Every stream other than the chosen one is set to AVDISCARD_ALL, so the demuxer drops its
    // packets.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* s = format_->streams[i];
        logPrintf("try getting stream %i\n", int(i));
        logPrintf("getting info for stream %i", int(i));
        uint32_t type = streamType(s->codecpar->codec_type);
        logPrintf("fccType=%x (%.4s)\n", type, fourcc(type).c_str());
        logPrintf("fccHandler=%x (%.4s)\n", s->codecpar->codec_tag, fourcc(s->codecpar->codec_tag).c_str());
        const AVDictionaryEntry* title = av_dict_get(s->metadata, "title", nullptr, 0);
        logPrintf("name=%s\n", title ? title->value : avcodec_get_name(s->codecpar->codec_id));
        if (!video && s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            logPrintf("got stream\n");
            video = s;
            info_.stream = int(i);
        } else {
            logPrintf("skipping non-video stream\n");
            s->discard = AVDISCARD_ALL;
        }
    }
    if (!video) return fail("get stream failed.\n", "The AVI file \"" + path + "\" holds no video stream.");
    AVCodecParameters* par = video->codecpar;
    info_.width = par->width;
    info_.height = std::abs(par->height);
    info_.codec = avcodec_get_name(par->codec_id);
    info_.codecTag = par->codec_tag;
    info_.bitsPerSample = par->bits_per_coded_sample;
    info_.compressed = par->codec_id != AV_CODEC_ID_RAWVIDEO;
    logPrintf("w=%i h=%i len=%lli\n", info_.width, info_.height, (long long)video->nb_frames);
    logPrintf("filetype=%s\n", format_->iformat->long_name ? format_->iformat->long_name : "AVI");
    logPrintf("file info says:%s", info_.compressed ? "is compressed.\n" : "is not compressed.\n");
    // Rate and scale as the stream header states them; FFmpeg's time base when
    // the header cannot be read.
    uint32_t statedRateValue = 0, statedScaleValue = 0;
    if (statedRate(path, info_.stream, statedRateValue, statedScaleValue)) {
        // Values above INT_MAX become 0, and the check below refuses them.
        info_.rate = statedRateValue > INT_MAX ? 0 : int(statedRateValue);
        info_.scale = statedScaleValue > INT_MAX ? 0 : int(statedScaleValue);
    } else {
        // FFmpeg's time base num/den is used as scale/rate.
        info_.rate = video->time_base.den;
        info_.scale = video->time_base.num;
    }
    logPrintf("rate=%i scale=%i\n", info_.rate, info_.scale);
    if (info_.rate <= 0 || info_.scale <= 0)
        return fail(nullptr, "The AVI file \"" + path + "\" has no valid frame rate (scale 0).");
    logPrintf("reading stream format");
    // Only the log uses this: a 40-byte format plus 1024 bytes of palette for PAL8.
    logPrintf("stream format size=%i\n", 40 + (par->format == AV_PIX_FMT_PAL8 ? 1024 : 0));
    logPrintf("stream format planes=%i, bits=%i, compression=%x\n", 1, info_.bitsPerSample, info_.codecTag);
    if (info_.width < 1 || info_.height < 1 || info_.width > MaxSide || info_.height > MaxSide)
        return fail("bad stream format.\n", "The AVI file \"" + path + "\" states an impossible frame size.");

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return fail("Not available!\n",
                    "FFmpeg has no decoder for the " + info_.codec + " video of \"" + path + "\".");
    decoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    work_ = av_frame_alloc();
    last_ = av_frame_alloc();
    if (!decoder_ || !packet_ || !work_ || !last_)
        return fail("could not allocate enough memory!\n", "Not enough memory to read \"" + path + "\".");
    if (avcodec_parameters_to_context(decoder_, par) < 0 || avcodec_open2(decoder_, codec, nullptr) < 0)
        return fail("Not available!\n",
                    "FFmpeg cannot decode the " + info_.codec + " video of \"" + path + "\".");
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
    // For intra-only codecs every frame can be decoded alone, so decodeUntil numbers them from
    // each packet's dts.
    intraOnly_ = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    // The demuxer hands the stream format's palette only to the first packet it
    // reads, which stream probing has consumed: the decoder gets it from here.
    if (par->codec_id == AV_CODEC_ID_RAWVIDEO && par->bits_per_coded_sample <= 8 &&
        par->extradata_size >= 4) {
        // Palette entries are the last up to 1024 bytes of extradata, stored blue, green, red,
        // unused, and are made opaque. Example: 1064 bytes of extradata give 256 entries starting
        // at byte 40.
        const int entries = std::min(par->extradata_size, 1024) / 4;
        const uint8_t* bytes = par->extradata + par->extradata_size - 4 * entries;
        for (int c = 0; c < entries; ++c)
            palette_[c] = 0xFF000000u | (uint32_t(bytes[4 * c]) | uint32_t(bytes[4 * c + 1]) << 8 |
                                         uint32_t(bytes[4 * c + 2]) << 16);
        hasPalette_ = true;
    }
    if (par->codec_id == AV_CODEC_ID_H264) {
        // spsSeen_ tells decodeUntil whether it still needs to look for a parameter set in the
        // packets.
        int mono = h264Monochrome(par->extradata, size_t(std::max(par->extradata_size, 0)));
        spsSeen_ = mono >= 0;
        monochrome_ = mono == 1;
    }

    // The index counts the frames; without one they are counted by reading.
    int indexed = avformat_index_get_entries_count(video);
    // The index count is used unless the stream states a smaller positive frame count.
    info_.frames = indexed;
    if (indexed > 0) firstDts_ = avformat_index_get_entry(video, 0)->timestamp;
    if (video->nb_frames > 0 && video->nb_frames < indexed) info_.frames = int(video->nb_frames);
    // Counting reads every packet and leaves the demuxer at the end; the seekTo(0) below rewinds
    // it.
    if (indexed <= 0) {
        info_.counted = true;
        info_.frames = countFrames();
    }
    logPrintf("openavi %i images, w=%i, h=%i\n", info_.frames, info_.width, info_.height);
    if (info_.frames < 1) return fail("openAVI done\n", "The AVI file \"" + path + "\" holds no frames.");

    // The first frame tells whether the pictures are grey.
    if (!seekTo(0) || !decodeUntil(0))
        return fail("NULL0\nopenAVI done\n", "The first frame of \"" + path + "\" cannot be decoded.");
    const int format = last_->format;
    bool grey = greyFormat(format) || (par->codec_id == AV_CODEC_ID_H264 && monochrome_);
    // The palette decides: grey only if every entry has equal blue, green and red. greyLevel_ is
    // filled in the same loop for convert, and the loop stops at the first colour entry.
    if (format == AV_PIX_FMT_PAL8 && last_->data[1]) {
        grey = true;
        for (int c = 0; c < 256 && grey; ++c) {
            uint32_t argb;
            std::memcpy(&argb, last_->data[1] + 4 * c, 4);
            uint8_t b = uint8_t(argb), g = uint8_t(argb >> 8), red = uint8_t(argb >> 16);
            grey = b == g && g == red;
            greyLevel_[c] = b;
        }
    }
    info_.grey = grey;
    logPrintf("%s", grey ? "Try AVI to grey.\n" : "Try AVI to 24 bit.\n");
    logPrintf("openAVI done\n");
    return true;
}

// Counts the video stream's packets, capped at INT_MAX, and takes firstDts_ from the first one
// that has a dts.
int AviReader::countFrames() {
    int n = 0;
    bool first = true;
    while (av_read_frame(format_, packet_) >= 0) {
        if (packet_->stream_index == info_.stream) {
            if (first && packet_->dts != AV_NOPTS_VALUE) firstDts_ = packet_->dts;
            first = false;
            if (n < INT_MAX) ++n;
        }
        av_packet_unref(packet_);
    }
    return n;
}

// Returns the frame number of the last index entry at or before frame i, or -1 when there is none.
int AviReader::keyFrameBefore(int i) const {
    AVStream* s = format_->streams[info_.stream];
    int entry = av_index_search_timestamp(s, firstDts_ + i, AVSEEK_FLAG_BACKWARD);
    if (entry < 0) return -1;
    const AVIndexEntry* e = avformat_index_get_entry(s, entry);
    return e ? int(e->timestamp - firstDts_) : -1;
}

// Clearing eof_ and synced_ makes decodeUntil wait for a key packet. A failed timestamp seek falls
// back to a byte seek to the start. The decoder is flushed so that no frame from before the seek
// comes out.
bool AviReader::seekTo(int i) {
    eof_ = false;
    synced_ = false;
    if (av_seek_frame(format_, info_.stream, firstDts_ + i, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    avcodec_flush_buffers(decoder_);
    return true;
}

// Takes decoded frames first and feeds packets only when the decoder asks for more. A frame past i
// returns false, which makes readFrame decode again from frame 0. At end of file a null packet
// drains the decoder, and the next error ends the loop.
bool AviReader::decodeUntil(int i) {
    for (;;) {
        int r = avcodec_receive_frame(decoder_, work_);
        if (r == 0) {
            // Intra-only frames carry their own packet's time; others are counted
            // from the key frame the decoder started on.
            int index =
                intraOnly_ && work_->pkt_dts != AV_NOPTS_VALUE ? int(work_->pkt_dts - firstDts_) : nextIndex_;
            nextIndex_ = index + 1;
            if (index == i) {
                av_frame_unref(last_);
                av_frame_move_ref(last_, work_);
                lastIndex_ = i;
                return true;
            }
            av_frame_unref(work_);
            if (index > i) return false;
            continue;
        }
        if (r != AVERROR(EAGAIN) || eof_) return false;
        if (av_read_frame(format_, packet_) < 0) {
            eof_ = true;
            avcodec_send_packet(decoder_, nullptr); // drain the frames still held
            continue;
        }
        // Packets before the first key packet after a seek are skipped, because the decoder cannot
        // start on them.
        if (packet_->stream_index != info_.stream || packet_->size == 0 ||
            (!synced_ && !(packet_->flags & AV_PKT_FLAG_KEY))) {
            av_packet_unref(packet_);
            continue;
        }
        if (!synced_) {
            // Frames from other codecs are numbered by counting on from the dts of this key
            // packet.
            nextIndex_ = packet_->dts != AV_NOPTS_VALUE ? int(packet_->dts - firstDts_) : 0;
            synced_ = true;
        }
        if (!spsSeen_ && decoder_->codec_id == AV_CODEC_ID_H264) {
            int mono = h264Monochrome(packet_->data, size_t(packet_->size));
            spsSeen_ = mono >= 0;
            monochrome_ = mono == 1;
        }
        // The palette is attached as side data only to the first packet sent after open;
        // paletteSent_ is reset only by closeAll.
        if (hasPalette_ && !paletteSent_) {
            if (uint8_t* side = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE)) {
                std::memcpy(side, palette_, AVPALETTE_SIZE);
                paletteSent_ = true;
            }
        }
        avcodec_send_packet(decoder_, packet_); // a damaged packet only loses its own frame
        av_packet_unref(packet_);
    }
}

bool AviReader::readFrame(int i, CZRimage& image) {
    if (!decoder_ || i < 0 || i >= info_.frames) return false;
    // Asking for the same frame again converts last_ once more, without decoding.
    if (i != lastIndex_) {
        // Decoding goes forward only while synced, not at the end, and not behind the target.
        // Example: next frame 10, target 40 and a key frame at 30 make a seek shorter; this check
        // needs an index, so it is skipped when frames were counted.
        bool forward = synced_ && !eof_ && i >= nextIndex_;
        // A key frame between here and there is the shorter way.
        if (forward && !info_.counted && keyFrameBefore(i) > nextIndex_) forward = false;
        if (!forward && !seekTo(i)) return false;
        if (!decodeUntil(i)) {
            // The seek landed past the frame (a stream without a usable index):
            // decode from the start.
            if (!seekTo(0) || !decodeUntil(i)) return false;
        }
    }
    return convert(last_, image);
}

bool AviReader::convert(const AVFrame* frame, CZRimage& image) {
    // The image always takes the stated size; only the part that both the frame and the image
    // cover is copied.
    const int w = std::min(frame->width, info_.width), h = std::min(frame->height, info_.height);
    const int colourSet = info_.grey ? ColourSet::Grey : ColourSet::Colour;
    if (!image.setColourSet(colourSet) || !image.resizedata(info_.width, info_.height, info_.grey ? 1 : 3))
        return false;
    if (w <= 0 || h <= 0) return false;
    const int format = frame->format;
    if (info_.grey && format == AV_PIX_FMT_PAL8) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
            uint8_t* out = image.row(y);
            for (int x = 0; x < w; ++x) out[x] = greyLevel_[in[x]];
        }
        return true;
    }
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(format));
    // True when the first component is 8-bit luma alone in plane 0, so that plane's bytes can be
    // copied as grey.
    const bool byteLuma = d && d->comp[0].depth == 8 && d->comp[0].plane == 0 && d->comp[0].step == 1 &&
                          !(d->flags & AV_PIX_FMT_FLAG_RGB) && !(d->flags & AV_PIX_FMT_FLAG_PAL);
    if ((info_.grey && byteLuma) || (!info_.grey && format == AV_PIX_FMT_BGR24)) {
        // The stored bytes as they are: exact for lossless streams.
        const size_t n = size_t(w) * size_t(image.bytesPerPixel);
        for (int y = 0; y < h; ++y)
            std::memcpy(image.row(y), frame->data[0] + ptrdiff_t(y) * frame->linesize[0], n);
        return true;
    }
    // Any other format is converted by swscale with point sampling to GRAY8 or BGR24 at the stated
    // size, writing into image.data with a single stride.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, AVPixelFormat(format), info_.width,
                                   info_.height, info_.grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24,
                                   SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    uint8_t* planes[4] = {image.data, nullptr, nullptr, nullptr};
    int strides[4] = {image.stride, 0, 0, 0};
    return sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
}
