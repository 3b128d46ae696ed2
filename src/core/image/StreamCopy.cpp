/*
 * Copies a block with non-temporal 16-byte stores where SSE2 is available and with a plain memcpy
 * elsewhere; it returns the destination as memcpy does.
 */
#include "core/image/StreamCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void* streamCopy(void* destination, const void* source, size_t bytes) {
#if defined(__SSE2__)
    auto* out = static_cast<uint8_t*>(destination);
    auto* in = static_cast<const uint8_t*>(source);
    // Streaming stores need 16-byte aligned targets: the ragged ends go the usual way.
    const size_t head = std::min(bytes, size_t(-reinterpret_cast<uintptr_t>(out) & 15));
    // head is the distance to the next 16-byte boundary, capped at the copy's length, so a
    // destination whose address ends in 4 gets 12 bytes here.
    std::memcpy(out, in, head);
    size_t done = head;
    // The loop copies whole 64-byte blocks: with 200 bytes and a 12-byte head it copies from 12 to
    // 140 and leaves 60 for the tail. The loads are unaligned because only the destination was
    // aligned.
    for (; done + 64 <= bytes; done += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + done), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + done + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + done + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + done + 48), d);
    }
    std::memcpy(out + done, in + done, bytes - done);
    _mm_sfence(); // the streamed lines are visible before the frame is handed over
    return destination;
#else
    return std::memcpy(destination, source, bytes);
#endif
}
