/*
 * Reads, plays and writes plain Windows metafiles for grid pictures. parse and load fill records_
 * and objectCount_ from little-endian bytes. play walks those records in order; it keeps a
 * window-to-rectangle Mapping, the current position and an object table sized by the header, and
 * turns each record into DrawContext calls. buildMetafile does the reverse of parse: it serialises
 * records behind an 18-byte header. The anonymous helpers decode words, pen styles and colours for
 * play.
 */
#include "core/analysis/document/GridMetafile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Metafile words are little-endian: bytes 0x34, 0x12 give 0x1234.
uint16_t word(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t dword(const uint8_t* p) {
    return uint32_t(word(p)) | uint32_t(word(p + 2)) << 16;
}

void putWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(uint8_t(w & 255));
    out.push_back(uint8_t(w >> 8));
}
void putDword(std::vector<uint8_t>& out, uint32_t d) {
    putWord(out, uint16_t(d & 0xFFFF));
    putWord(out, uint16_t(d >> 16));
}

// Records that create a GDI object and so occupy a slot of the object table.
bool createsObject(uint16_t function) {
    switch (function) {
    case GridMetafile::CreatePenIndirect:
    case GridMetafile::CreateBrushIndirect:
    case 0x02FB: // font
    case 0x00F7: // palette
    case 0x01F9: // pattern brush
    case 0x0142: // bitmap pattern brush
    case 0x06FF: // region
        return true;
    default:
        return false;
    }
}

PenStyle penStyleOf(int style) {
    // Only the low nibble selects the style, so higher flag bits do not change the result.
    switch (style & 0x0F) {
    case 1:
        return PenStyle::Dash;
    case 2:
        return PenStyle::Dot;
    case 3:
        return PenStyle::DashDot;
    case 4:
        return PenStyle::DashDotDot;
    case 5:
        return PenStyle::None;
    default:
        return PenStyle::Solid; // solid and inside-frame
    }
}

DrawColour colourOf(int16_t low, int16_t high) {
    // Low word first. The top byte is masked off, leaving 0x00BBGGRR.
    return (uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16) & 0x00FFFFFF;
}

// One slot of play's object table. Free slots are filled by creation records and cleared by
// DeleteObject.
struct GdiObject {
    enum class Kind { Free, Pen, Brush, Other } kind = Kind::Free;
    DrawPen pen;
    DrawBrush brush;
};

// Logical picture units to destination pixels.
struct Mapping {
    // left, top, width and height describe the destination rectangle in pixels; org and ext
    // describe the picture window.
    int left, top, width, height;
    int orgX = 0, orgY = 0, extX = 0, extY = 0;

    bool scaled() const { return extX != 0 && extY != 0; }
    DrawPoint map(int x, int y) const {
        if (!scaled()) return {left + x - orgX, top + y - orgY};
        // Example: left 0, width 500, orgX 0, extX 1000 maps x = 250 to pixel 125.
        return {left + int(std::lround(double(x - orgX) * width / extX)),
                top + int(std::lround(double(y - orgY) * height / extY))};
    }
    int penWidth(int w) const {
        // Only the horizontal scale is used, and the result is at least 1 pixel.
        double s = scaled() ? std::abs(double(width) / extX) : 1.0;
        return std::max(1, int(std::lround(w * s)));
    }
};

std::vector<DrawPoint> pointList(const WmfRecord& r, const Mapping& m) {
    std::vector<DrawPoint> points;
    // params[0] is the point count, followed by x, y pairs. A non-positive count or too few words
    // gives no points.
    if (r.params.empty() || r.params[0] <= 0) return points;
    size_t n = size_t(r.params[0]);
    if (r.params.size() < 1 + 2 * n) return points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i) points.push_back(m.map(r.params[1 + 2 * i], r.params[2 + 2 * i]));
    return points;
}
} // namespace

bool GridMetafile::parse(const uint8_t* bytes, size_t size) {
    records_.clear();
    objectCount_ = 0;
    // The word at offset 2 is the header size in words and must be 9.
    if (size < HeaderBytes || word(bytes + 2) != 9) return false;
    // The file size is stored in words at offset 6. Bytes past it are ignored.
    const uint64_t total = uint64_t(dword(bytes + 6)) * 2;
    if (total < HeaderBytes || total > size) return false;

    std::vector<WmfRecord> records;
    size_t at = HeaderBytes;
    while (at + 6 <= total) {
        const uint64_t recordBytes = uint64_t(dword(bytes + at)) * 2;
        const uint16_t function = word(bytes + at + 4);
        // A record's size (in words) must cover its own 6-byte prefix and stay inside the file,
        // otherwise parsing fails and nothing is kept.
        if (recordBytes < 6 || recordBytes > total - at) return false;
        // Records after Eof are not read.
        if (function == Eof) break;
        WmfRecord r;
        r.function = function;
        const size_t words = size_t(recordBytes - 6) / 2;
        r.params.reserve(words);
        for (size_t i = 0; i < words; ++i) r.params.push_back(int16_t(word(bytes + at + 6 + 2 * i)));
        records.push_back(std::move(r));
        at += size_t(recordBytes);
    }
    records_ = std::move(records);
    // The object-table size is the header word at offset 10.
    objectCount_ = word(bytes + 10);
    return true;
}

bool GridMetafile::load(const std::string& path) {
    records_.clear();
    objectCount_ = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    uint8_t header[HeaderBytes];
    if (std::fread(header, 1, HeaderBytes, file.get()) != HeaderBytes) return false;
    // The total size comes from the header before any allocation, and MaxFileBytes caps that
    // allocation.
    const uint64_t total = uint64_t(dword(header + 6)) * 2;
    if (total < HeaderBytes || total > MaxFileBytes) return false;
    std::vector<uint8_t> bytes(size_t(total), 0);
    std::memcpy(bytes.data(), header, HeaderBytes);
    if (std::fread(bytes.data() + HeaderBytes, 1, bytes.size() - HeaderBytes, file.get()) !=
        bytes.size() - HeaderBytes)
        return false;
    return parse(bytes.data(), bytes.size());
}

void GridMetafile::play(DrawContext& dc, int left, int top, int right, int bottom) const {
    Mapping m{left, top, right - left, bottom - top};
    // The object table has objectCount_ slots. Objects created when it is full are dropped.
    std::vector<GdiObject> objects(static_cast<size_t>(objectCount_));
    DrawPoint position = m.map(0, 0);
    int posX = 0, posY = 0;
    // The device context's own defaults: black pen, white brush.
    // Pen widths are picture units: they follow the window as it changes.
    DrawPen pen{PenStyle::Solid, 1, 0};
    auto applyPen = [&] { dc.setPen(DrawPen{pen.style, m.penWidth(pen.width), pen.colour}); };
    dc.setPen(pen);
    dc.setBrush(DrawBrush{BrushStyle::Solid, 0xFFFFFF});

    for (const WmfRecord& r : records_) {
        const auto& p = r.params;
        auto has = [&](size_t n) { return p.size() >= n; };
        switch (r.function) {
        case SetWindowOrg:
            // Metafile records store y before x.
            if (has(2)) m.orgY = p[0], m.orgX = p[1];
            position = m.map(posX, posY);
            break;
        case SetWindowExt:
            // A new extent changes the scale, so the current pen is set again with its width
            // rescaled.
            if (has(2)) m.extY = p[0], m.extX = p[1], applyPen();
            position = m.map(posX, posY);
            break;
        case MoveTo:
            if (has(2)) posY = p[0], posX = p[1], position = m.map(posX, posY);
            break;
        case LineTo:
            if (has(2)) {
                posY = p[0], posX = p[1];
                DrawPoint to = m.map(posX, posY);
                dc.line(position, to);
                position = to;
            }
            break;
        case Polyline:
            if (auto points = pointList(r, m); points.size() >= 2) dc.polyline(points);
            break;
        case Polygon:
            if (auto points = pointList(r, m); points.size() >= 2) dc.polygon(points);
            break;
        case Rectangle:
        case Ellipse:
            if (has(4)) {
                // Parameters are bottom, right, top, left, so p[3], p[2] form the first corner.
                DrawPoint a = m.map(p[3], p[2]), b = m.map(p[1], p[0]);
                if (r.function == Rectangle)
                    dc.rectangle(a.x, a.y, b.x, b.y);
                else
                    dc.ellipse(a.x, a.y, b.x, b.y);
            }
            break;
        case SelectObject:
            if (has(1) && p[0] >= 0 && size_t(p[0]) < objects.size()) {
                const GdiObject& o = objects[size_t(p[0])];
                if (o.kind == GdiObject::Kind::Pen)
                    pen = o.pen, applyPen();
                else if (o.kind == GdiObject::Kind::Brush)
                    dc.setBrush(o.brush);
            }
            break;
        case DeleteObject:
            // Deleting frees the slot, so the next creation record can reuse it.
            if (has(1) && p[0] >= 0 && size_t(p[0]) < objects.size()) objects[size_t(p[0])] = GdiObject{};
            break;
        default:
            if (createsObject(r.function)) {
                GdiObject o;
                o.kind = GdiObject::Kind::Other;
                if (r.function == CreatePenIndirect && has(5)) {
                    o.kind = GdiObject::Kind::Pen;
                    // CreatePenIndirect parameters are style, width, an unread word, then the
                    // colour's low and high words.
                    o.pen = DrawPen{penStyleOf(p[0]), std::max<int>(0, p[1]), colourOf(p[3], p[4])};
                } else if (r.function == CreateBrushIndirect && has(4)) {
                    o.kind = GdiObject::Kind::Brush;
                    o.brush =
                        DrawBrush{p[0] == 0 ? BrushStyle::Solid : BrushStyle::Hollow, colourOf(p[1], p[2])};
                }
                // Like GDI, a new object takes the lowest free slot.
                for (GdiObject& slot : objects) {
                    if (slot.kind == GdiObject::Kind::Free) {
                        slot = o;
                        break;
                    }
                }
            }
            break; // anything else is not part of a grid picture
        }
    }
}

std::vector<uint8_t> buildMetafile(const std::vector<WmfRecord>& records, int objects) {
    std::vector<uint8_t> body;
    // Record sizes are in words. Starting at 3 counts the Eof record, which has no parameters.
    uint32_t largest = 3;
    auto putRecord = [&](const WmfRecord& r) {
        // Example: Ellipse has four parameters, giving 7 words or 14 bytes.
        const uint32_t words = uint32_t(3 + r.params.size());
        largest = std::max(largest, words);
        putDword(body, words);
        putWord(body, r.function);
        for (int16_t w : r.params) putWord(body, uint16_t(w));
    };
    for (const WmfRecord& r : records) putRecord(r);
    putRecord(WmfRecord{GridMetafile::Eof, {}});

    std::vector<uint8_t> out;
    putWord(out, 1);      // in memory
    putWord(out, 9);      // header size in words
    putWord(out, 0x0300); // version
    // The file size in words is the 18 header bytes plus the body, halved.
    putDword(out, uint32_t((GridMetafile::HeaderBytes + body.size()) / 2));
    putWord(out, uint16_t(objects));
    putDword(out, largest);
    putWord(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
