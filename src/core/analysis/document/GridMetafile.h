#pragma once
// Grid pictures: plain Windows metafiles (no placeable header) read into a list
// of records and played through a DrawContext into a destination rectangle.
//
// Only what grid pictures use is drawn: MoveTo, LineTo, Polyline, Polygon,
// Rectangle, Ellipse, pens and brushes (create, select, delete), window origin
// and extent. Every other record is skipped; records that create GDI objects
// still take their slot in the object table, so later selections stay right.

#include "core/shell/DrawContext.h"

#include <cstdint>
#include <string>
#include <vector>

struct WmfRecord {
    uint16_t function = 0;
    std::vector<int16_t> params; // the record's parameter words as stored
};

class GridMetafile {
public:
    // Standard metafile functions this picture understands.
    enum Function : uint16_t {
        Eof = 0x0000,
        SetWindowOrg = 0x020B,
        SetWindowExt = 0x020C,
        MoveTo = 0x0214,
        LineTo = 0x0213,
        Polyline = 0x0325,
        Polygon = 0x0324,
        Rectangle = 0x041B,
        Ellipse = 0x0418,
        CreatePenIndirect = 0x02FA,
        CreateBrushIndirect = 0x02FC,
        SelectObject = 0x012D,
        DeleteObject = 0x01F0,
    };
    static constexpr size_t HeaderBytes = 18;
    // Larger files are refused rather than read: grid pictures are small.
    static constexpr uint64_t MaxFileBytes = 16u << 20;

    // Parses metafile bytes; false (and an empty picture) when the header or a
    // record does not fit the bytes given.
    bool parse(const uint8_t* bytes, size_t size);
    // Reads the file: the header's size field (in 16-bit words) says how much.
    // A missing, short or damaged file leaves no picture.
    bool load(const std::string& path);
    bool empty() const { return records_.empty(); }
    const std::vector<WmfRecord>& records() const { return records_; }
    int objectCount() const { return objectCount_; }

    // Plays the picture so that its window (origin and extent) fills the
    // rectangle; without a window extent, one picture unit is one pixel.
    void play(DrawContext& dc, int left, int top, int right, int bottom) const;

private:
    std::vector<WmfRecord> records_;
    int objectCount_ = 0;
};

// Writes metafile records (each given as function and parameter words) after
// a standard header; `objects` is the header's object-table size.
std::vector<uint8_t> buildMetafile(const std::vector<WmfRecord>& records, int objects);
