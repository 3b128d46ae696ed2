/*
 * ScriptedChartPrompts stands in for the user with queues the test fills beforehand. Each prompt
 * method takes the front of its queue, or a fallback when the queue is empty, and questions,
 * choices and number prompts record their text in questions. ChartFixture installs these prompts
 * together with a settings file in a temporary directory. doubleTrace builds a named trace of
 * doubles.
 */
#pragma once
// Helpers of the chart tests: scripted answers to the chart document's
// questions and small traces.

#include "core/charts/C2DTrace.h"
#include "core/charts/ZchartDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/UserPrompts.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>

class ScriptedChartPrompts : public DefaultPrompts {
public:
    std::deque<Answer> answers;             // taken in order; the default when empty
    std::deque<std::optional<int>> choices; // buttons of `choose` (nullopt: Cancel)
    // Results of askNumber in order. An empty queue returns the value the prompt offered, and a
    // queued nullopt is returned as given.
    std::deque<std::optional<double>> numbers;
    // One queue serves both the open and save dialogs. An empty queue returns nullopt.
    std::deque<std::optional<std::string>> files;
    // Text of every question, choice and number prompt in order. File dialogs add nothing.
    std::vector<std::string> questions;

    Answer question(const std::string& text, bool, Answer defaultAnswer) override {
        questions.push_back(text);
        return take(answers, defaultAnswer);
    }
    std::optional<int> choose(const std::string&, const std::string& text, const std::vector<std::string>&,
                              int defaultIndex) override {
        questions.push_back(text);
        return take(choices, std::optional<int>(defaultIndex));
    }
    std::optional<double> askNumber(const std::string&, const std::string& prompt, double value) override {
        questions.push_back(prompt);
        return take(numbers, std::optional<double>(value));
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&,
                                              const std::string&) override {
        return take(files, std::optional<std::string>());
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&,
                                              const std::string&) override {
        return take(files, std::optional<std::string>());
    }

private:
    // Removes and returns the front of the queue. When the queue is empty it returns fallback,
    // which is the dialog's own default or nullopt.
    template <typename T> static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// A double trace holding these samples.
inline std::unique_ptr<ZRTrace> doubleTrace(std::vector<double> samples, const std::string& name = "t") {
    auto trace = std::make_unique<ZRTrace>();
    trace->vector = std::make_unique<CdoubleVect>(std::move(samples));
    trace->name = name;
    return trace;
}

// Installs scripted prompts and a private settings file for one test.
struct ChartFixture : ::testing::Test {
    // Declared first, so it is destroyed after the prompts and the guard.
    TempDir dir;
    ScriptedChartPrompts prompts;
    ProcessStateGuard guard;

    void SetUp() override {
        // Settings go to a file in dir before the prompts are installed. ChartDoc's SetUp calls
        // this before building its document.
        useTestSettings(dir);
        setUserPrompts(&prompts);
    }
};
