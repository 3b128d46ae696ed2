#pragma once
// Helpers of the video document tests: small movie files whose frames tell
// each other apart, documents bound to a private settings file, and scripted
// answers to the document's questions.

#include "core/analysis/ZBasicDocTestSupport.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/movie/MovieTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

struct VideoFixture : ::testing::Test {
    TempDir dir;
    AppState state;
    ScriptedImagePrompts prompts;
    ProcessStateGuard guard;

    void SetUp() override {
        useTestSettings(dir);
        setUserPrompts(&prompts);
    }

    // A movie file of `n` grey (or colour) frames; frame i shows makeFrame(..., i).
    std::string writeMovie(const std::string& name, int n, int w = 64, int h = 48,
                           int colourSet = ColourSet::Grey) {
        std::vector<FramePtr> frames;
        for (int i = 0; i < n; ++i) frames.push_back(makeFrame(w, h, colourSet, i));
        const std::string path = dir.file(name);
        writeFileBytes(path, movieBytes(Layout::Current, frames, n, 0));
        return path;
    }

    std::unique_ptr<CDidoRedDoc> newDoc() {
        auto doc = std::make_unique<CDidoRedDoc>();
        doc->setAppState(&state);
        doc->OnNewDocument();
        return doc;
    }

    std::unique_ptr<CDidoRedDoc> importedDoc(const std::string& name, int n, int w = 64, int h = 48) {
        auto doc = newDoc();
        EXPECT_TRUE(doc->importMovie(writeMovie(name, n, w, h)));
        return doc;
    }

    std::unique_ptr<CDidoRedDoc> openDoc(const std::string& path) {
        auto doc = std::make_unique<CDidoRedDoc>();
        doc->setAppState(&state);
        if (!doc->OnOpenDocument(path)) return nullptr;
        return doc;
    }

    // Frame i of the document's movie, read without changing the current frame.
    static FramePtr frameOf(CDidoRedDoc& doc, int i) {
        auto image = std::make_unique<CZRimage>();
        doc.movie->getImage(i, *image);
        return image;
    }

    static bool runAll(std::unique_ptr<MovieRun> run) { return run && run->runAll(); }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
};
