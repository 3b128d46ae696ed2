#pragma once
// Dust-mask files (".dm"): one dimension list, stored as its object list and nothing else.

#include "core/dimensions/CDimList.h"

#include <string>

// Replaces the list's dimensions with the file's; on failure the list is left as it was.
bool readDimListFile(const std::string& path, CDimList& list, std::string& error);
bool writeDimListFile(const std::string& path, const CDimList& list, std::string& error);
