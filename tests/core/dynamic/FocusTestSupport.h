#pragma once
// Videos for the focus, averaging and width tests: documents over frames made
// in the test (constant frames, synthetic nailfold scenes) with chosen offsets.

#include "VideoTestSupport.h"
#include "core/synth/SynthVideo.h"

#include <deque>
#include <functional>

// Prompts that also script the "Input" texts (nullopt: Cancel).
class ScriptedTextPrompts : public ScriptedImagePrompts {
public:
    std::deque<std::optional<std::string>> texts;
    std::vector<std::string> textPrompts, messagesShown;
    std::optional<std::string> askText(const std::string&, const std::string& prompt,
                                       const std::string& value) override {
        textPrompts.push_back(prompt);
        if (texts.empty()) return value;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
    void message(const std::string& text, Icon) override { messagesShown.push_back(text); }
};

struct FocusFixture : VideoFixture {
    ScriptedTextPrompts textPrompts;

    void SetUp() override {
        VideoFixture::SetUp();
        setUserPrompts(&textPrompts);
    }

    // A video document over the frames, each placed at its offset (y in frame lines).
    std::unique_ptr<CDidoRedDoc> docOf(const std::string& name, const std::vector<FramePtr>& frames,
                                       const std::vector<std::pair<int, int>>& offsets = {}) {
        const std::string path = dir.file(name);
        writeFileBytes(path, movieBytes(Layout::Current, frames, int(frames.size()), 0));
        auto doc = newDoc();
        EXPECT_TRUE(doc->importMovie(path));
        for (size_t i = 0; i < offsets.size(); ++i)
            doc->movie->setOffsets(offsets[i].first, offsets[i].second, int(i), int(i) + 1);
        doc->syncImage();
        return doc;
    }

    static FramePtr constantFrame(int w, int h, int value) {
        return makeGrey(w, h, [value](int, int) { return value; });
    }

    // A synthetic video whose frames carry their true offsets.
    std::unique_ptr<CDidoRedDoc> synthDoc(const std::string& name, const SynthVideoParams& p,
                                          SynthVideo& video) {
        EXPECT_TRUE(video.start(p));
        std::vector<FramePtr> frames;
        std::vector<std::pair<int, int>> offsets;
        for (int i = 0; i < p.frames; ++i) {
            auto f = std::make_unique<CZRimage>();
            EXPECT_TRUE(video.renderFrame(i, *f));
            f->xOrigin = f->yOrigin = 0;
            frames.push_back(std::move(f));
            offsets.emplace_back(video.frames()[size_t(i)].x, video.frames()[size_t(i)].y);
        }
        return docOf(name, frames, offsets);
    }
};
