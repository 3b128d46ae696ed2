#pragma once
// The process-wide state that tests change, taken when the guard is made and
// put back when it goes, also when a failed assertion ends the test early:
// the settings file, the log file and whether it is on, the installed prompts,
// the colour weights, the display levels, the processing arguments, the vector
// width cap and the application state.
//
// The application state owns the database connection, so it is taken out for
// the guard's life: the test starts with no database and no subject, and a
// database the test opened is closed before the old state comes back.
//
// Make one per test: a local at the top of a test body, or a fixture member
// declared after the folders and prompts the test hands to the program, so
// that it is undone before they go.

#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/db/AppState.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"
#include "core/image/SimdLanes.h"

#include <string>

class UserPrompts;

class ProcessStateGuard {
public:
    ProcessStateGuard();
    ~ProcessStateGuard();
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;

private:
    std::string settingsFile_;
    std::string logFile_;
    bool logEnabled_ = false;
    UserPrompts* prompts_ = nullptr;
    RgbWeights rgbWeights_;
    DisplayAdjustment displayAdjustment_;
    ProcessingArgs processingArgs_;
    simd::Level vectorCap_ = simd::Level::Avx512;
    AppState appState_;
};
