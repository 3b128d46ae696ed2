/*
 * Holds the program's single application state, created on first use, and keeps its recording
 * folder in step with the settings key "directories"/"recorddir".
 */
#include "core/db/AppState.h"

#include "core/settings/SettingsStore.h"

AppState& appState() {
    static AppState state;
    return state;
}

std::string AppState::examFolderPath() const {
    if (examFolder.empty() || dataFolder.empty()) return {};
    // dataFolder already ends with '/', so "/data/" and "E3" join to "/data/E3".
    return dataFolder + examFolder;
}

void loadRecordDir(AppState& state) {
    state.recordDir = settings().getString("directories", "recorddir", "");
}

void setRecordDir(AppState& state, const std::string& folder) {
    state.recordDir = folder;
    settings().setString("directories", "recorddir", folder);
}
