#pragma once
// The driver of the DVX1 Doppler anemometer's interface card. No such card is
// supported on this platform: the probe always reports it absent, so the DVX1
// documents and commands stay unavailable.

#include <cstdint>

class Dvx1Driver {
public:
    bool probe(uint16_t /*portAddress*/, int /*channels*/) { return false; }
    bool present() const { return false; }
};
