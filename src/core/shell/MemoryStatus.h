#pragma once
// Memory figures for the log and the about box, in bytes.

#include <cstdint>
#include <string>

struct MemoryStatus {
    unsigned long totalPhysical = 0;
    unsigned long availablePhysical = 0;
    unsigned long loadPercent = 0;
    unsigned long totalVirtual = 0; // the process's address-space limit
    unsigned long usedVirtual = 0;  // the process's mapped address space
};

// Physical figures from /proc/meminfo, virtual ones from the process limits.
MemoryStatus readMemoryStatus();
// Free bytes on the file system that holds `path`; 0 when unknown.
uint64_t freeDiskSpace(const std::string& path);
