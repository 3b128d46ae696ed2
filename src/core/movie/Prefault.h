#pragma once
// Makes freshly allocated memory resident at once. Touching it page by page
// costs a fault per page, which on some machines adds up to tenths of a second
// per recording buffer; one request to the kernel does it far faster.

#include <cstddef>

void prefault(void* data, size_t bytes);
