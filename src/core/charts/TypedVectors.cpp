/*
 * Passes each typed vector class to ORVALIS_SERIAL_IMPLEMENT with its parent's class info. It also
 * defines the constructors that take ownership of a sample vector and setting the width of the
 * multi-value vectors. Each setWidth delegates to changeWidth.
 */
#include "core/charts/TypedVectors.h"

// The array vectors and Cdouble2DVect name the one- or two-byte or double vector class as parent,
// not CdataVect.
ORVALIS_SERIAL_IMPLEMENT(Cbyte1Vect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(Cubyte1Vect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(Cbyte2Vect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(Cubyte2Vect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(Cbyte4Vect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(Cubyte4Vect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CfloatVect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CdoubleVect, &CdataVect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CArrayVect1, &Cubyte1Vect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CArrayVect, &Cubyte2Vect::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(Cdouble2DVect, &CdoubleVect::staticClassInfo(), 1)

Cubyte1Vect::Cubyte1Vect(std::vector<uint8_t> samples) {
    // The count follows the number of samples moved in.
    count_ = uint32_t(samples.size());
    values() = std::move(samples);
}

CdoubleVect::CdoubleVect(std::vector<double> samples) {
    count_ = uint32_t(samples.size());
    values() = std::move(samples);
}

namespace {
// A new width keeps the sample count and zeroes the values.
template <typename V> void changeWidth(V& vector, uint16_t& width, uint16_t newWidth) {
    // A width of 0 is stored as 1.
    width = newWidth == 0 ? 1 : newWidth;
    // The buffer is resized to count × width and zero-filled: 100 samples at width 3 give 300
    // zeros.
    vector.values().assign(size_t(vector.count()) * width, 0);
}
} // namespace

void CArrayVect1::setWidth(uint16_t width) {
    changeWidth(*this, width_, width);
}
void CArrayVect::setWidth(uint16_t width) {
    changeWidth(*this, width_, width);
}
void Cdouble2DVect::setWidth(uint16_t width) {
    changeWidth(*this, width_, width);
}
