#pragma once
// A copy into memory that another thread reads next (a frame handed to the
// writer thread). Its stores bypass this processor's caches: an ordinary copy
// leaves every line modified in this core's cache, and the reader then pulls
// them across one by one while both compete for memory; on the recording path
// that costs as much as the copy itself.

#include <cstddef>

void* streamCopy(void* destination, const void* source, size_t bytes);
