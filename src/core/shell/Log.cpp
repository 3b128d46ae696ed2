/*
 * Appends formatted diagnostics to one text file, opening and closing it for each message; the
 * file name and the enabled flag live in function-local statics, so calls made while other statics
 * are being initialised still find them set. The banner, memory report and end line are all built
 * from logPrintf calls.
 */
#include "core/shell/Log.h"

#include "core/shell/MemoryStatus.h"
#include "core/shell/Version.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {
std::string& fileName() {
    static std::string name = "zr.log";
    return name;
}
bool& enabledFlag() {
    static bool enabled = false;
    return enabled;
}

std::string localTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own tm rather than a shared one.
    localtime_r(&now, &local);
    char buffer[64];
    // The C library's asctime layout, line feed included.
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y\n", &local);
    return buffer;
}
} // namespace

const char* logPrintf(const char* format, ...) {
    // `format` is returned in every case, whether or not anything was written.
    if (!enabledFlag()) return format;
    FILE* f = std::fopen(fileName().c_str(), "a");
    if (!f) return format;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fclose(f);
    return format;
}

void setLogFileName(const std::string& path) {
    fileName() = path;
}
const std::string& logFileName() {
    return fileName();
}
void enableLog(bool enabled) {
    enabledFlag() = enabled;
}
bool logEnabled() {
    return enabledFlag();
}

void writeStartBanner(const std::string& settingsPath) {
    // No line end here: the time text that follows ends the line.
    logPrintf("\n\n\n****  start:");
    logPrintf("%s", localTimeText().c_str());
    logPrintf("%i-%i-%i-%i build:May 24 2022 13:57:44\n", VersionNumbers[0], VersionNumbers[1],
              VersionNumbers[2], VersionNumbers[3]);
    logPrintf("%s\n", settingsPath.c_str());
}

void writeMemoryReport() {
    MemoryStatus m = readMemoryStatus();
    // Shifting by 10 turns bytes into KB, e.g. 8589934592 >> 10 = 8388608.
    logPrintf("physical %luKB\n", m.totalPhysical >> 10);
    logPrintf("available %luKB\n", m.availablePhysical >> 10);
    logPrintf("load %lu %%\n", m.loadPercent);
    logPrintf("virtual %luKB %%\n", m.totalVirtual >> 10);
    logPrintf("used virtual %luKB %%\n", m.usedVirtual >> 10);
}

void writeEndLine() {
    logPrintf("end:%s", localTimeText().c_str());
}
