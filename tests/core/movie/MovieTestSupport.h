#pragma once
// Shared helpers of the movie tests: frames that tell each other apart, a
// camera layer that records what it is told, and an independent writer of
// movie files that lays the bytes down by hand from the documented layouts.

#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A frame whose every byte depends on its number, position and colour set.
inline void fillFrame(CZRimage& image, int number) {
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b)
            image.row(y)[b] = uint8_t(number * 37 + y * 11 + b * 3 + (b % 3) * 50);
}

using FramePtr = std::unique_ptr<CZRimage>;

inline FramePtr makeFrame(int width, int height, int colourSet, int number) {
    auto image = std::make_unique<CZRimage>(width, height, 2 * number, FieldMode::Frame, colourSet);
    fillFrame(*image, number);
    return image;
}

inline bool samePixels(const CZRimage& a, const CZRimage& b) {
    if (a.width != b.width || a.height != b.height || a.bytesPerPixel != b.bytesPerPixel) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.rowBytes)) != 0) return false;
    return true;
}

// The frame number a test frame was made with (its first byte tells).
inline bool showsFrame(const CZRimage& image, int number) {
    return samePixels(image, *makeFrame(image.width, image.height, image.colourSet, number));
}

class FakeAcquisition : public MovieAcquisition {
public:
    double framesPerSecond() const override { return fps; }
    int colourSet() const override { return colour; }
    void startFeeding(CZRMovie& movie, int, int, int, int, int) override { fed = &movie; }
    void stopFeeding(CZRMovie& movie) override {
        if (fed == &movie) fed = nullptr;
    }
    bool isFeeding(const CZRMovie& movie) const override { return fed == &movie; }

    double fps = 25;
    int colour = ColourSet::Grey;
    CZRMovie* fed = nullptr;
};

// Installs a fake camera layer for the life of the object.
struct ScopedAcquisition {
    explicit ScopedAcquisition(FakeAcquisition& a) { setMovieAcquisition(&a); }
    ~ScopedAcquisition() { setMovieAcquisition(nullptr); }
};

// Little-endian words, written by hand.
inline void putWords(std::vector<uint8_t>& out, std::initializer_list<int32_t> words) {
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(w) >> (8 * i)));
}

inline void putRows(std::vector<uint8_t>& out, const CZRimage& image) {
    for (int y = 0; y < image.height; ++y) out.insert(out.end(), image.row(y), image.row(y) + image.rowBytes);
}

// The three movie-file layouts, byte for byte.
enum class Layout { Current, CountFirst, RecordsWithTrailer };

inline std::vector<uint8_t> movieBytes(Layout layout, const std::vector<FramePtr>& frames, int count,
                                       int oldest) {
    std::vector<uint8_t> out;
    auto header36 = [&](const CZRimage& f) {
        putWords(out,
                 {-2, 36, f.frameNumber, f.fieldMode, f.width, f.height, f.xOrigin, f.yOrigin, f.colourSet});
    };
    switch (layout) {
    case Layout::Current:
        putWords(out, {-23});
        header36(*frames.at(0));
        for (const FramePtr& f : frames) putRows(out, *f);
        putWords(out, {count, oldest});
        break;
    case Layout::CountFirst:
        putWords(out, {count});
        for (const FramePtr& f : frames) {
            header36(*f);
            putRows(out, *f);
        }
        break;
    case Layout::RecordsWithTrailer:
        putWords(out, {-5});
        for (const FramePtr& f : frames) {
            header36(*f);
            putRows(out, *f);
        }
        putWords(out, {count, oldest});
        break;
    }
    return out;
}
