// Movies at camera size (1280 x 960), each beside its limit:
//   reading every frame of a grey movie file from the page cache / plain read();
//   recording colour frames into memory / memcpy, and to a movie file / write(),
//   with the longest a camera waits in addImage at 30 frames per second;
//   reading every frame of an H.264 AVI / a plain libavcodec decode loop, and
//   random access to one frame / decoding one group of pictures.
// The ratios are printed at the end from interleaved runs (medians).

#include "BenchCamera.h"
#include "BenchTiming.h"
#include "core/movie/AviWriter.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int Width = 1280, Height = 960;
constexpr int FileFrames = 40, RecordFrames = 30, DiscFrames = 60, AviFrames = 60;
constexpr int Gop = 30; // the key-frame interval our AVI writer uses

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Our operation and its limit alternate, so cache and machine load affect both alike.
double ratio(const std::function<void()>& ours, const std::function<void()>& limit, int rounds) {
    std::vector<double> a, b;
    for (int round = 0; round < rounds; ++round) {
        a.push_back(wallSeconds(ours));
        b.push_back(wallSeconds(limit));
    }
    return median(a) / median(b);
}

void fillFrame(CZRimage& image, int number) {
    uint32_t state = 12345u + uint32_t(number) * 7919u;
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b)
            image.row(y)[b] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
}

struct Material {
    std::vector<std::unique_ptr<CZRimage>> colourFrames;
    std::string greyMovie = tempPath("orvalis-bench-grey.mve");
    std::string recorded = tempPath("orvalis-bench-recorded.mve");
    std::string plainOut = tempPath("orvalis-bench-plain.raw");
    std::string h264 = tempPath("orvalis-bench-h264.avi");
    std::vector<uint8_t> frameBuffer = std::vector<uint8_t>(size_t(Width) * Height * 3);
    std::vector<uint8_t> ring = std::vector<uint8_t>(size_t(Width) * Height * 3 * RecordFrames);
    CZRMovie reader;
    BenchCamera camera{ColourSet::Colour};

    Material() {
        for (int i = 0; i < 4; ++i) {
            colourFrames.push_back(
                std::make_unique<CZRimage>(Width, Height, 0, FieldMode::Frame, ColourSet::Colour));
            fillFrame(*colourFrames.back(), i);
        }
        // A grey movie file as recording writes it, and an H.264 AVI of a
        // slowly moving grey picture (random bytes would not be video).
        CZRMovie grey;
        grey.dropWhenBehind = false;
        grey.Record(FileFrames, greyMovie, 0, 0, 0, Width, Height, false);
        CZRimage frame(Width, Height, 0, FieldMode::Frame, ColourSet::Grey);
        for (int i = 0; i < FileFrames; ++i) {
            fillFrame(frame, i);
            grey.addImage(&frame, 0, true);
        }
        grey.stopRecording();
        AviWriter writer;
        std::string why;
        if (!writer.open(h264, AviCodec::X264, Width, Height, true, 30, 1, why)) std::abort();
        for (int i = 0; i < AviFrames; ++i) {
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    frame.row(y)[x] = uint8_t((x + 2 * i) ^ (y + i) ^ ((x * y) >> 9));
            if (!writer.write(frame, why)) std::abort();
        }
        if (!writer.finish(why)) std::abort();
        if (!reader.open(greyMovie)) std::abort();
        setMovieAcquisition(&camera);
    }
    ~Material() {
        setMovieAcquisition(nullptr);
        for (const std::string& p : {greyMovie, recorded, plainOut, h264}) std::remove(p.c_str());
    }
};

Material& material() {
    static Material m;
    return m;
}

// ---- movie file reading ----------------------------------------------------

void readMovieFile() {
    CZRMovie& movie = material().reader;
    for (int i = 0; i < movie.count; ++i) benchmark::DoNotOptimize(movie.selectImage(i)->data);
}

void readPlain() {
    Material& m = material();
    int fd = ::open(m.greyMovie.c_str(), O_RDONLY);
    const size_t frame = size_t(Width) * Height;
    ::lseek(fd, 40, SEEK_SET);
    for (int i = 0; i < FileFrames; ++i)
        if (::read(fd, m.frameBuffer.data(), frame) != ssize_t(frame)) std::abort();
    ::close(fd);
}

// ---- recording -------------------------------------------------------------

void recordInto(const std::string& name) {
    Material& m = material();
    CZRMovie movie;
    movie.dropWhenBehind = false; // every frame counts for throughput
    if (!movie.Record(RecordFrames, name, 0, 0, 0, Width, Height, false)) std::abort();
    for (int i = 0; i < RecordFrames; ++i) movie.addImage(m.colourFrames[size_t(i % 4)].get(), 0, true);
    movie.stopRecording();
}

// The block is reused from one recording to the next, as the recorder does.
void recordMemory() {
    Material& m = material();
    static CZRMovie movie;
    movie.Record(RecordFrames, "", 0, 0, 0, Width, Height, false);
    for (int i = 0; i < RecordFrames; ++i) movie.addImage(m.colourFrames[size_t(i % 4)].get(), 0, true);
    movie.stopRecording();
}

void memcpyRing() {
    Material& m = material();
    const size_t frame = size_t(Width) * Height * 3;
    for (int i = 0; i < RecordFrames; ++i)
        std::memcpy(m.ring.data() + size_t(i) * frame, m.colourFrames[size_t(i % 4)]->data, frame);
    benchmark::ClobberMemory();
}

void writePlain(const std::string& name, int frames) {
    Material& m = material();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const size_t frame = size_t(Width) * Height * 3;
    for (int i = 0; i < frames; ++i)
        if (::write(fd, m.colourFrames[size_t(i % 4)]->data, frame) != ssize_t(frame)) std::abort();
    ::close(fd);
}

// A recording to disc, from its first frame until the file is closed, against
// open, write() and close of the same bytes; each into a new file, as
// recordings are named by their start time. Starting (creating the file,
// reserving its blocks, the resident buffers: all before the camera feeds the
// movie) is timed apart. The two run in pairs, in turns first, and the ratio
// is the median of the pairs': a virtual machine's disc and host vary more
// from one second to the next than the two differ.
double discRatio(int rounds, double& setup) {
    Material& m = material();
    std::vector<double> ratios, starts;
    for (int round = 0; round < rounds; ++round) {
        std::remove(m.recorded.c_str());
        std::remove(m.plainOut.c_str());
        double ours = 0, plain = 0;
        const auto recordOurs = [&] {
            // Both start from a clean page cache: the kernel slows down whoever
            // writes when too much is waiting for the disc.
            sync();
            CZRMovie movie;
            movie.dropWhenBehind = false; // every frame counts for throughput
            starts.push_back(wallSeconds([&] {
                if (!movie.Record(DiscFrames, m.recorded, 0, 0, 0, Width, Height, false)) std::abort();
            }));
            ours = wallSeconds([&] {
                for (int i = 0; i < DiscFrames; ++i)
                    movie.addImage(m.colourFrames[size_t(i % 4)].get(), 0, true);
                movie.stopRecording();
            });
        };
        const auto writeBytes = [&] {
            sync();
            plain = wallSeconds([&] { writePlain(m.plainOut, DiscFrames); });
        };
        if (round % 2 == 0) {
            recordOurs();
            writeBytes();
        } else {
            writeBytes();
            recordOurs();
        }
        ratios.push_back(ours / plain);
    }
    setup = median(starts);
    return median(ratios);
}

// A camera at 30 frames per second: the longest addImage and the frames dropped.
void pacedRecording(double& longest, int& dropped) {
    Material& m = material();
    CZRMovie movie;
    movie.Record(90, m.recorded, 0, 0, 0, Width, Height, false);
    longest = 0;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 90; ++i) {
        std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(33333);
        longest = std::max(
            longest, wallSeconds([&] { movie.addImage(m.colourFrames[size_t(i % 4)].get(), 0, true); }));
    }
    movie.stopRecording();
    dropped = movie.droppedFrames();
}

// ---- H.264 AVI ---------------------------------------------------------------

void readAviFrames() {
    CZRMovie movie;
    if (!movie.open(material().h264)) std::abort();
    for (int i = 0; i < movie.count; ++i) benchmark::DoNotOptimize(movie.selectImage(i)->data);
}

// Demux and decode with libavcodec alone, nothing converted or copied.
void plainDecode() {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, material().h264.c_str(), nullptr, nullptr) < 0) std::abort();
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[0]->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        while (avcodec_receive_frame(decoder, frame) == 0) {
        }
    }
    avcodec_send_packet(decoder, nullptr);
    while (avcodec_receive_frame(decoder, frame) == 0) {
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

// Decoding one group of pictures from its key frame, the file already open.
struct GopDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    GopDecoder() {
        if (avformat_open_input(&format, material().h264.c_str(), nullptr, nullptr) < 0) std::abort();
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[0]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
    }
    ~GopDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    void decodeGop() {
        av_seek_frame(format, 0, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder);
        for (int decoded = 0; decoded < Gop && av_read_frame(format, packet) >= 0;) {
            avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(decoder, frame) == 0) ++decoded;
        }
    }
};

// Random access to one frame (the movie standing elsewhere, so it must seek)
// against decoding one group of pictures, interleaved.
double randomAccessRatio(int rounds) {
    CZRMovie movie;
    if (!movie.open(material().h264)) std::abort();
    GopDecoder plain;
    std::mt19937 random(1);
    std::vector<double> ours, gop;
    for (int round = 0; round < rounds; ++round) {
        int target = int(random() % uint32_t(movie.count));
        movie.selectImage((target + movie.count / 2) % movie.count);
        ours.push_back(wallSeconds([&] { benchmark::DoNotOptimize(movie.selectImage(target)->data); }));
        gop.push_back(wallSeconds([&] { plain.decodeGop(); }));
    }
    return median(ours) / median(gop);
}

void BM_ReadMovieFile(benchmark::State& state) {
    for (auto _ : state) readMovieFile();
    state.SetBytesProcessed(int64_t(state.iterations()) * FileFrames * Width * Height);
}
void BM_ReadPlain(benchmark::State& state) {
    for (auto _ : state) readPlain();
    state.SetBytesProcessed(int64_t(state.iterations()) * FileFrames * Width * Height);
}
void BM_RecordMemory(benchmark::State& state) {
    for (auto _ : state) recordMemory();
    state.SetBytesProcessed(int64_t(state.iterations()) * RecordFrames * Width * Height * 3);
}
void BM_MemcpyRing(benchmark::State& state) {
    for (auto _ : state) memcpyRing();
    state.SetBytesProcessed(int64_t(state.iterations()) * RecordFrames * Width * Height * 3);
}
void BM_RecordFile(benchmark::State& state) {
    for (auto _ : state) recordInto(material().recorded);
    state.SetBytesProcessed(int64_t(state.iterations()) * RecordFrames * Width * Height * 3);
}
void BM_WritePlain(benchmark::State& state) {
    for (auto _ : state) writePlain(material().plainOut, RecordFrames);
    state.SetBytesProcessed(int64_t(state.iterations()) * RecordFrames * Width * Height * 3);
}
void BM_ReadAviFrames(benchmark::State& state) {
    for (auto _ : state) readAviFrames();
}
void BM_PlainDecode(benchmark::State& state) {
    for (auto _ : state) plainDecode();
}
BENCHMARK(BM_ReadMovieFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyRing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAviFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

void printRatios() {
    readMovieFile(); // both from the page cache
    std::printf(
        "read every frame of a 1280x960 grey movie file: throughput / plain read() = %.2f (goal >= 0.9)\n",
        1 / ratio(readMovieFile, readPlain, 31));
    recordMemory();
    std::printf("record 1280x960 colour frames into memory: throughput / memcpy = %.2f (goal >= 0.9)\n",
                1 / ratio(recordMemory, memcpyRing, 31));
    double setup = 0;
    const double disc = discRatio(15, setup);
    std::printf(
        "record %i 1280x960 colour frames to a movie file: throughput / write() = %.2f (goal >= 0.9); "
        "starting the recording takes %.0f ms before the first frame\n",
        DiscFrames, 1 / disc, setup * 1000);
    double longest = 0;
    int dropped = 0;
    pacedRecording(longest, dropped);
    std::printf(
        "recording to disc at 30 fps: longest addImage %.1f ms (goal < 33.3), %i of 90 frames dropped\n",
        longest * 1000, dropped);
    std::printf(
        "read every frame of a 1280x960 grey H.264 AVI / plain libavcodec decode loop = %.2f (goal <= 1.2)\n",
        ratio(readAviFrames, plainDecode, 5));
    std::printf("random access to one frame of that AVI / decoding one %i-frame group of pictures = %.2f "
                "(goal <= 2)\n",
                Gop, randomAccessRatio(21));
}
} // namespace

int main(int argc, char** argv) {
    material();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
