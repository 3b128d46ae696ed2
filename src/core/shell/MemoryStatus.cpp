/*
 * Gathers memory figures for the process from /proc files and resource limits, and free disk space
 * from statvfs; a physical or used figure that cannot be read stays 0.
 */
#include "core/shell/MemoryStatus.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace {
// The value of one "Name:   123 kB" line of a /proc file, in bytes.
unsigned long procValue(const char* file, const char* name) {
    FILE* f = std::fopen(file, "r");
    if (!f) return 0;
    char line[256];
    unsigned long value = 0;
    size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        // The name must be followed directly by ':', so "MemTotal" does not match a longer name
        // that starts with it.
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            std::sscanf(line + nameLength + 1, "%lu", &value);
            value <<= 10;
            break;
        }
    }
    std::fclose(f);
    return value;
}
} // namespace

MemoryStatus readMemoryStatus() {
    MemoryStatus m;
    m.totalPhysical = procValue("/proc/meminfo", "MemTotal");
    m.availablePhysical = procValue("/proc/meminfo", "MemAvailable");
    // Whole percent of physical memory in use: total 8000000000 and available 2000000000 give
    // 6000000000 / 80000000 = 75; when the total is below 100 bytes the divisor is 1.
    if (m.totalPhysical > 0)
        m.loadPercent =
            (m.totalPhysical - m.availablePhysical) / (m.totalPhysical / 100 ? m.totalPhysical / 100 : 1);
    rlimit limit{};
    constexpr unsigned long UserAddressSpace = 1ul << 47;
    m.totalVirtual = (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                         ? static_cast<unsigned long>(limit.rlim_cur)
                         : UserAddressSpace;
    m.usedVirtual = procValue("/proc/self/status", "VmSize");
    return m;
}

uint64_t freeDiskSpace(const std::string& path) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) return 0;
    return uint64_t(fs.f_bavail) * fs.f_frsize;
}
