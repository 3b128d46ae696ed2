#pragma once
// Where the program's own files live: the settings file, the defaults file it is
// seeded from, and the diagnostic log, all beside the program and named after it.

#include <string>

struct AppPaths {
    std::string appDir;       // the program's folder, ending with '/'
    std::string pathStem;     // appDir plus the program name without extension
    std::string settingsFile; // <stem>.ini
    std::string defaultsFile; // <stem>.def
    std::string logFile;      // <stem>.log
};

// Works out the paths from the program file. ORVALIS_HOME, when set and not
// empty, replaces the program's folder. `programName` overrides the name taken
// from the program file (the command-line tool shares the desktop program's files).
AppPaths resolveAppPaths(const std::string& programFile, const std::string& programName = {});

// The folder of the running program file (from /proc/self/exe).
std::string runningProgramFile();

// When the program folder holds no "*.ini" file, copies the defaults file to the
// settings file. Returns true when a copy was made.
bool seedSettingsFile(const AppPaths& paths);

// First start-up step: resolves the paths, seeds the settings, names the log and
// binds the settings store. The returned paths stay valid for the whole run.
const AppPaths& initAppPaths(const std::string& programFile, const std::string& programName = {});
// The paths of the last initAppPaths call.
const AppPaths& appPaths();
