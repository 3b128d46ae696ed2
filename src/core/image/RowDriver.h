#pragma once
// The shared loop of the image operations: the driver walks the rows, the leaf
// kernel handles one row. Kernels get plain pointers so the compiler can
// vectorise them.

#include "core/image/CZRimage.h"

#include <cstddef>
#include <cstdint>

// kernel(destinationRow, sourceRow) for `rows` rows.
template <class Kernel>
void forEachRowPair(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                    ptrdiff_t sourceStride, int rows, Kernel&& kernel) {
    for (int y = 0; y < rows; ++y) kernel(destination + y * destinationStride, source + y * sourceStride);
}

// kernel(destinationRow, sourceRow) over the rows two images share.
template <class Kernel> void forEachRowPair(CZRimage& destination, const CZRimage& source, Kernel&& kernel) {
    int rows = destination.height < source.height ? destination.height : source.height;
    if (!destination.data || !source.data) return;
    forEachRowPair(destination.data, destination.stride, source.data, source.stride, rows, kernel);
}

// kernel(row) for every stored row.
template <class Kernel> void forEachRow(CZRimage& image, Kernel&& kernel) {
    if (!image.data) return;
    for (int y = 0; y < image.height; ++y) kernel(image.row(y));
}
