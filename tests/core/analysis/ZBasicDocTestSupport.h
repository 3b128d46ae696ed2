/*
 * Test doubles and a fixture for image-document tests. ScriptedImagePrompts answers each question,
 * choice and file dialog from its own front-popped queue, falling back to a fixed answer when that
 * queue is empty. It also records the texts, buttons, titles and message icons it receives, so a
 * test can check afterwards what the document asked. ImageDocFixture's SetUp points settings at a
 * per-test temporary directory and installs the scripted prompts. Documents should therefore be
 * made through newDoc or newDocWithImage only after SetUp has run.
 */
#pragma once
// Helpers of the image document tests: scripted answers to the document's
// questions, a document bound to a private settings file, and small pictures.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/image/CZRimage.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>

class ScriptedImagePrompts : public DefaultPrompts {
public:
    std::deque<Answer> answers;             // taken in order; the default when empty
    std::deque<std::optional<int>> choices; // buttons of `choose` (nullopt: Cancel), likewise
    // One entry per call to choose: the full button list offered, in call order.
    std::vector<std::vector<std::string>> choiceButtons;
    std::deque<std::optional<std::string>> files; // open and save choices, in order
    // questions collects the text of both question and choose calls; fileTitles collects the title
    // of every open or save dialog.
    std::vector<std::string> questions, fileTitles;
    std::vector<Icon> icons; // of every message, in order

    // The base call comes first, so whatever DefaultPrompts does with a message still happens
    // before the icon is recorded.
    void message(const std::string& text, Icon icon) override {
        DefaultPrompts::message(text, icon);
        icons.push_back(icon);
    }

    // The unnamed bool argument is ignored; only the queue or the default decides the answer.
    Answer question(const std::string& text, bool, Answer defaultAnswer) override {
        questions.push_back(text);
        if (answers.empty()) return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<int> choose(const std::string&, const std::string& text,
                              const std::vector<std::string>& buttons, int defaultIndex) override {
        questions.push_back(text);
        choiceButtons.push_back(buttons);
        // An empty queue returns defaultIndex, so an unscripted choice presses the default button
        // rather than Cancel.
        if (choices.empty()) return defaultIndex;
        auto c = choices.front();
        choices.pop_front();
        return c;
    }
    // Open and save dialogs share this one queue, so a test scripts them in the order the code
    // asks. Once the queue is exhausted the answer is nullopt.
    std::optional<std::string> nextFile(const std::string& title) {
        fileTitles.push_back(title);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string&,
                                              const std::string&) override {
        return nextFile(title);
    }
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string&,
                                              const std::string&) override {
        return nextFile(title);
    }
};

// A grey image whose pixel (x, y) is f(x, y).
template <typename F> std::unique_ptr<CZRimage> makeGrey(int w, int h, F f) {
    // Each value of f is cast to uint8_t, so results outside 0..255 wrap modulo 256 instead of
    // clamping.
    auto image = std::make_unique<CZRimage>(w, h, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->row(y)[x] = uint8_t(f(x, y));
    return image;
}

struct ImageDocFixture : ::testing::Test {
    TempDir dir;
    AppState state;
    ScriptedImagePrompts prompts;
    ProcessStateGuard guard;

    // Settings are redirected before the prompts are installed, so anything a document later reads
    // or stores goes to this test's directory.
    void SetUp() override {
        useTestSettings(dir);
        setUserPrompts(&prompts);
    }

    // The app state is attached before OnNewDocument, so the new-document step already runs with
    // the fixture's state.
    std::unique_ptr<ZBasicDoc> newDoc() {
        auto doc = std::make_unique<ZBasicDoc>();
        doc->setAppState(&state);
        doc->OnNewDocument();
        return doc;
    }
    std::unique_ptr<ZBasicDoc> newDocWithImage(int w = 16, int h = 12) {
        auto doc = newDoc();
        // The pixel at (x, y) is x*10+y, e.g. (3,2) is 32. At the default 16 by 12 the largest
        // value is 161, so nothing wraps; wider images wrap past 255.
        doc->image = makeGrey(w, h, [](int x, int y) { return x * 10 + y; });
        return doc;
    }
};
