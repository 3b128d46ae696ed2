/*
 * Reads and writes markers and marker lists through the archive, copies markers, keeps a list in x
 * order, finds the marker nearest an x, and formats one marker as a line of a text export. A plain
 * marker writes its version and then its fields, with width, height and pole narrowed to 16 bits.
 * An image marker writes that whole record first and then its own version and file name, so
 * reading follows the same order. Clones share copyMarkerFields, and the image clone adds the file
 * name.
 */
#include "core/charts/CMarker.h"

#include "core/shell/NumberText.h"

#include <cmath>
#include <cstdio>
#include <locale.h>

ORVALIS_SERIAL_IMPLEMENT(CMarker, nullptr, 1)
ORVALIS_SERIAL_IMPLEMENT(CImageMarker, &CMarker::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CMarkerList, nullptr, 1)

namespace {
// Both record kinds share one version, so any other number throws, with `what` naming the record
// in the message.
void checkVersion(uint16_t version, const char* what) {
    if (version != CMarker::Version)
        throw ArchiveError(ArchiveError::Cause::BadData,
                           std::string(what) + " of unknown version " + std::to_string(version));
}
} // namespace

void CMarker::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar << Version << kind << position << uint16_t(width) << uint16_t(height) << uint16_t(pole) << text
           << label;
        return;
    }
    uint16_t version = 0, w = 0, h = 0, p = 0;
    ar >> version;
    checkVersion(version, "marker");
    ar >> kind >> position >> w >> h >> p >> text >> label;
    // The 16-bit stored values come back in the range 0 ... 65535.
    width = w, height = h, pole = p;
}

void CMarker::copyMarkerFields(const CMarker& other) {
    kind = other.kind;
    label = other.label;
    text = other.text;
    position = other.position;
    width = other.width, height = other.height, pole = other.pole;
}

std::unique_ptr<CMarker> CMarker::clone() const {
    auto copy = std::make_unique<CMarker>();
    copy->copyMarkerFields(*this);
    return copy;
}

void CImageMarker::Serialize(Archive& ar) {
    CMarker::Serialize(ar);
    if (ar.isStoring()) {
        ar << Version << imageFileName;
        return;
    }
    uint16_t version = 0;
    ar >> version;
    checkVersion(version, "image marker");
    ar >> imageFileName;
}

std::unique_ptr<CMarker> CImageMarker::clone() const {
    auto copy = std::make_unique<CImageMarker>();
    copy->copyMarkerFields(*this);
    copy->imageFileName = imageFileName;
    return copy;
}

void CMarkerList::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar.writeObjectList(markers);
        return;
    }
    ar.readObjectList(markers);
    // Null entries left by the read are dropped, so insert and nearest can dereference every
    // element.
    std::erase_if(markers, [](const auto& marker) { return !marker; });
}

// Scans past every marker at or before the new position, so equal positions keep their insertion
// order: positions 1, 2, 2, 5 and a new 2 give index 3.
size_t CMarkerList::insert(std::unique_ptr<CMarker> marker) {
    size_t i = 0;
    while (i < markers.size() && markers[i]->position <= marker->position) ++i;
    markers.insert(markers.begin() + ptrdiff_t(i), std::move(marker));
    return i;
}

int CMarkerList::nearest(double x, double tolerance) const {
    int best = -1;
    double bestDistance = tolerance;
    for (size_t i = 0; i < markers.size(); ++i) {
        const double d = std::fabs(markers[i]->position - x);
        // With `<=` a distance equal to the tolerance counts and a tie goes to the later marker:
        // markers at 1 and 3, x = 2, tolerance 1 gives index 1.
        if (d <= bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

void CMarkerList::remove(size_t i) {
    // An index past the end is ignored.
    if (i < markers.size()) markers.erase(markers.begin() + ptrdiff_t(i));
}

std::string markerTextLine(const CMarker& marker, double yValue, std::time_t when) {
    char date[64] = "";
    std::tm local{};
    // The text goes into files: the C locale's names, whatever the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // If the local time or the C locale is unavailable, the date stays empty and its field is all
    // spaces.
    if (localtime_r(&when, &local) && cLocale)
        strftime_l(date, sizeof date, "%a %d %b %Y %H:%M:%S", &local, cLocale);
    std::string line = fixedText(marker.position, 3, 8) + " " + fixedText(yValue, 3, 8) + " " + date;
    // The date in a field of 25, as "%-25s".
    const size_t dateEnd = 8 + 1 + 8 + 1 + 25;
    // Pads only to column 43 (8 + 1 + 8 + 1 + 25); a wider number or date is not cut and moves the
    // text right.
    if (line.size() < dateEnd) line.resize(dateEnd, ' ');
    return line + " " + marker.text;
}
