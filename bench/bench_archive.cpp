// Writing and reading back a 100 MB raw block through Archive and through plain
// fwrite/fread, in one run; the ratio archive / plain is printed at the end.

#include "core/archive/Archive.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {
// 100 << 20 = 104,857,600 bytes.
constexpr size_t BlockSize = 100u << 20;

std::string tempPath() {
    return (std::filesystem::temp_directory_path() / "orvalis-bench-archive.bin").string();
}

const std::vector<uint8_t>& block() {
    // The lambda runs once on the first call. Each byte comes from the high bits of a product with
    // its index, so the block is not constant.
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(BlockSize);
        for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(i * 2654435761u >> 24);
        return d;
    }();
    return data;
}

void plainRoundTrip(std::vector<uint8_t>& back) {
    FILE* f = std::fopen(tempPath().c_str(), "wb");
    std::fwrite(block().data(), 1, block().size(), f);
    std::fclose(f);
    f = std::fopen(tempPath().c_str(), "rb");
    // A short read aborts, so no timing ever counts a partial read.
    if (std::fread(back.data(), 1, back.size(), f) != back.size()) std::abort();
    std::fclose(f);
}

// Writes an int32 tag and then the block, and reads both back. The inner braces destroy each
// Archive before its FILE is closed.
void archiveRoundTrip(std::vector<uint8_t>& back) {
    FILE* f = std::fopen(tempPath().c_str(), "wb");
    {
        Archive ar(f, Archive::Mode::Store);
        ar << int32_t(1);
        ar.write(block().data(), block().size());
        ar.close();
    }
    std::fclose(f);
    f = std::fopen(tempPath().c_str(), "rb");
    {
        Archive ar(f, Archive::Mode::Load);
        int32_t tag;
        ar >> tag;
        ar.readExact(back.data(), back.size());
    }
    std::fclose(f);
}

void BM_PlainFileIo(benchmark::State& state) {
    std::vector<uint8_t> back(BlockSize);
    for (auto _ : state) plainRoundTrip(back);
    // Doubled because each iteration writes and then reads the whole block.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockSize) * 2);
}

void BM_ArchiveFileIo(benchmark::State& state) {
    std::vector<uint8_t> back(BlockSize);
    for (auto _ : state) archiveRoundTrip(back);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockSize) * 2);
}

BENCHMARK(BM_PlainFileIo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchiveFileIo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Interleaved runs of both, so cache and disc state affect them alike.
double measuredRatio() {
    std::vector<uint8_t> back(BlockSize);
    double plain = 0, archive = 0;
    // The ratio is of the five-round totals, not medians. For example, plain 1.00 s and archive
    // 1.05 s gives 1.050, within the 1.10 goal.
    for (int round = 0; round < 5; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        plainRoundTrip(back);
        auto t1 = std::chrono::steady_clock::now();
        archiveRoundTrip(back);
        auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        archive += std::chrono::duration<double>(t2 - t1).count();
    }
    return archive / plain;
}
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("ratio archive / plain fwrite+fread (100 MB, 5 interleaved rounds): %.3f (goal <= 1.10)\n",
                measuredRatio());
    // Both round trips reuse one path, so the file is removed once, after the ratio.
    std::remove(tempPath().c_str());
    return 0;
}
