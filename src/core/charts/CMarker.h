#pragma once
// Markers placed on a chart at an x position, with two texts; an image marker
// also names a saved image that activating the marker loads.

#include "core/archive/Archive.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CMarker : public Serializable {
    ORVALIS_SERIAL_CLASS(CMarker)
public:
    static constexpr uint16_t Version = 1;

    void Serialize(Archive& ar) override;
    virtual std::unique_ptr<CMarker> clone() const;
    // The image a marker stands for; empty for a plain marker.
    virtual std::string imageFile() const { return {}; }

    int16_t kind = 0;
    std::string label;      // second text of the "Edit Marker" window
    std::string text;       // first text
    double position = -1.0; // x in chart units
    int32_t width = 2, height = 1, pole = 3;

protected:
    void copyMarkerFields(const CMarker& other);
};

class CImageMarker : public CMarker {
    ORVALIS_SERIAL_CLASS(CImageMarker)
public:
    void Serialize(Archive& ar) override;
    std::unique_ptr<CMarker> clone() const override;
    std::string imageFile() const override { return imageFileName; }

    std::string imageFileName;
};

class CMarkerList : public Serializable {
    ORVALIS_SERIAL_CLASS(CMarkerList)
public:
    void Serialize(Archive& ar) override;

    size_t size() const { return markers.size(); }
    CMarker* at(size_t i) const { return i < markers.size() ? markers[i].get() : nullptr; }
    // Adds the marker in x order; returns its index.
    size_t insert(std::unique_ptr<CMarker> marker);
    // The marker nearest to x within `tolerance` chart units, or -1.
    int nearest(double x, double tolerance) const;
    void remove(size_t i);

    std::vector<std::unique_ptr<CMarker>> markers;
};

// One marker as a line of a text export: "%8.3f %8.3f %-25s %s" with the x
// position, the y value there, the time given and the marker's text.
std::string markerTextLine(const CMarker& marker, double yValue, std::time_t when);
