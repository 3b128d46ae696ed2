#pragma once
// The diagnostic log: a plain text file that every message is appended to, with
// no prefix, time stamp or line end of its own. The file is opened and closed for
// each message, so it survives a crash up to the last one.

#include <string>

// Writes the formatted message when the log is enabled and returns `format`.
const char* logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log file ("zr.log" until start-up names it).
void setLogFileName(const std::string& path);
const std::string& logFileName();
// Nothing is written until the settings have been loaded and the log enabled.
void enableLog(bool enabled);
bool logEnabled();

// "\n\n\n****  start:" with the local time, the version line and the settings path.
void writeStartBanner(const std::string& settingsPath);
// Physical and virtual memory figures, in KB.
void writeMemoryReport();
// "end:" and the local time, at the end of the run.
void writeEndLine();
