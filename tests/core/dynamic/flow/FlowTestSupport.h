#pragma once
// Helpers of the flow tests: video documents over memory movies built from
// frames given pixel by pixel, each frame at a chosen offset.

#include "AmcTestSupport.h"
#include "VideoTestSupport.h"

#include "core/dynamic/flow/fcfdoc.h"
#include "core/settings/SettingsStore.h"

#include <functional>

// Frame i, pixel (x, y) -> grey value.
using PixelRule = std::function<int(int i, int x, int y)>;

// Scripted answers to number questions too (the default when none is left).
class FlowPrompts : public ScriptedImagePrompts {
public:
    std::deque<std::optional<double>> numbers;
    std::vector<std::string> askedNumbers;
    std::optional<double> askNumber(const std::string&, const std::string& prompt, double value) override {
        askedNumbers.push_back(prompt);
        if (numbers.empty()) return value;
        auto n = numbers.front();
        numbers.pop_front();
        return n;
    }
};

struct FlowFixture : VideoFixture {
    FlowPrompts asks;
    void SetUp() override {
        VideoFixture::SetUp();
        setUserPrompts(&asks);
        // Memory videos have no folder of their own: their temporaries go with the test.
        settings().setString("directories", "tempdir", dir.path());
    }

    // A video of `n` w x h grey frames in memory; frame i lies at offsets[i] (none: 0, 0).
    std::unique_ptr<CDidoRedDoc> video(int n, int w, int h, const PixelRule& rule,
                                       const std::vector<std::pair<int, int>>& offsets = {}) {
        auto doc = newDoc();
        doc->quiet = true;
        CZRMovie& movie = doc->ensureMovie();
        StillAcquisition acquisition;
        setMovieAcquisition(&acquisition);
        movie.loop = 0;
        movie.dropWhenBehind = false;
        EXPECT_TRUE(movie.Record(n, "", 0, 0, 0, w, h, false));
        CZRimage frame(w, h, 0, FieldMode::Frame, ColourSet::Grey);
        for (int i = 0; i < n; ++i) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) frame.row(y)[x] = uint8_t(std::clamp(rule(i, x, y), 0, 255));
            frame.frameNumber = 2 * i;
            movie.addImage(&frame, FieldMode::Frame, true);
        }
        movie.stopRecording();
        setMovieAcquisition(nullptr);
        for (size_t i = 0; i < offsets.size(); ++i)
            movie.setOffsets(offsets[i].first, offsets[i].second, int(i), int(i) + 1);
        doc->selectFrame(0);
        return doc;
    }
};

// Maps of a given size filled by rules, for document tests.
inline FcfMaps makeMaps(int w, int h, const std::function<double(int, int)>& flux,
                        const std::function<double(int, int)>& conc,
                        const std::function<double(int, int)>& rms) {
    FcfMaps m;
    m.width = w;
    m.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            m.flux.push_back(flux(x, y));
            m.conc.push_back(conc(x, y));
            m.rms.push_back(rms(x, y));
        }
    return m;
}
