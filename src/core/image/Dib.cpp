/*
 * Writes and reads the 40-byte bitmap info header one field at a time, at fixed little-endian
 * offsets. Decode first checks that 40 bytes are present, and that the declared size is at least
 * 40 and fits in the available bytes, before it reads any field.
 */
#include "core/image/Dib.h"

void BitmapInfoHeader::encode(uint8_t* out) const {
    putLe32(out, size);
    putLe32(out + 4, uint32_t(width));
    putLe32(out + 8, uint32_t(height));
    putLe16(out + 12, planes);
    putLe16(out + 14, bitCount);
    putLe32(out + 16, compression);
    putLe32(out + 20, sizeImage);
    putLe32(out + 24, uint32_t(xPelsPerMeter));
    putLe32(out + 28, uint32_t(yPelsPerMeter));
    putLe32(out + 32, clrUsed);
    putLe32(out + 36, clrImportant);
}

// A declared size above 40 is accepted; anything past byte 40, such as colour masks, is left for
// the caller to read.
bool BitmapInfoHeader::decode(const uint8_t* in, size_t available) {
    if (available < Bytes) return false;
    size = getLe32(in);
    if (size < Bytes || size > available) return false;
    width = int32_t(getLe32(in + 4));
    height = int32_t(getLe32(in + 8));
    planes = uint16_t(getLe16(in + 12));
    bitCount = uint16_t(getLe16(in + 14));
    compression = getLe32(in + 16);
    sizeImage = getLe32(in + 20);
    xPelsPerMeter = int32_t(getLe32(in + 24));
    yPelsPerMeter = int32_t(getLe32(in + 28));
    clrUsed = getLe32(in + 32);
    clrImportant = getLe32(in + 36);
    return true;
}
