#pragma once
// The folder where the next file dialog starts, kept as "settings"/"directory".

#include <string>

// Stores the folder of `filePath` (up to and including its last separator), or
// the current directory when the path has no folder part.
void saveWorkingDirectory(const std::string& filePath);
// The stored folder, "./" when none is stored.
std::string getWorkingDirectory();
// Makes the stored folder the process's current directory; false when it cannot.
bool restoreWorkingDirectory();
