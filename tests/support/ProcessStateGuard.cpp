/*
 * Saves the process-wide state a test may change (settings file, logging, user prompts,
 * image-processing values and the vector level cap) and swaps the app state out for a default one.
 * The destructor closes the test's database first, then puts everything back.
 */
#include "support/ProcessStateGuard.h"

#include "core/db/DatabaseOpen.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <utility>

ProcessStateGuard::ProcessStateGuard()
    : settingsFile_(settings().file()), logFile_(logFileName()), logEnabled_(logEnabled()),
      prompts_(installedUserPrompts()), rgbWeights_(rgbWeights()), displayAdjustment_(displayAdjustment()),
      processingArgs_(processingArgs()), vectorCap_(simd::levelLimit()),
      appState_(std::exchange(appState(), {})) {}

ProcessStateGuard::~ProcessStateGuard() {
    closeDatabase(appState());
    appState() = std::move(appState_);
    simd::limitLevel(vectorCap_);
    processingArgs() = processingArgs_;
    displayAdjustment() = displayAdjustment_;
    rgbWeights() = rgbWeights_;
    setUserPrompts(prompts_);
    enableLog(logEnabled_);
    setLogFileName(logFile_);
    settings().setFile(settingsFile_);
}
