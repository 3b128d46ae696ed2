#pragma once
// A rectangle in pixels: left and top inside, right and bottom one past the last
// column and row (the Windows RECT convention every image operation uses).

#include <algorithm>

struct ImageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    // Swaps the edges of a rectangle drawn from right to left or bottom to top.
    ImageRect normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    // The common part, or an all-zero rectangle when there is none.
    ImageRect intersected(const ImageRect& o) const {
        ImageRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                    std::min(bottom, o.bottom)};
        return r.isEmpty() ? ImageRect{} : r;
    }
    bool operator==(const ImageRect&) const = default;
};
