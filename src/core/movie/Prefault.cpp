/*
 * Makes a buffer resident. On kernels that offer the populate-for-write request, it asks for the
 * whole pages inside the buffer and zeroes only the partial pages at the edges by hand. Where that
 * request is missing or fails, it zeroes the whole range instead.
 */
#include "core/movie/Prefault.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

void prefault(void* data, size_t bytes) {
    if (!data || bytes == 0) return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(data), end = begin + bytes;
    // Rounds the start up and the end down to page boundaries. With 4096-byte pages, begin 5000
    // and 10000 bytes (end 15000) give first 8192 and last 12288, so the edges 5000..8192 and
    // 12288..15000 are zeroed by memset.
    const uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
#ifdef MADV_POPULATE_WRITE
    // A buffer inside one page gives last <= first, so it skips the kernel request and falls
    // through to the full memset.
    if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) {
        // The partial pages at either end.
        if (first > begin) std::memset(data, 0, first - begin);
        if (end > last) std::memset(reinterpret_cast<void*>(last), 0, end - last);
        return;
    }
#endif
    std::memset(data, 0, bytes);
}
