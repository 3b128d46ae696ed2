// The ".dcs" record: the image-document record followed by the video's own
// items. Version 6 is written; versions 1 to 6 are read. Every count is
// checked against what the file still holds before anything is allocated.

#include "core/dynamic/CDidoRedDoc.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <cmath>
#include <cstring>

namespace {
// The frame rate used when a record's field rate is 59.
constexpr double NtscFps = 29.97002997002997;

// Marked noreturn so a caller can use it to end a failing branch.
[[noreturn]] void badRecord(const std::string& what) {
    throw ArchiveError(ArchiveError::Cause::BadData, "bad video document: " + what);
}

int32_t checkedCount(Archive& ar, int32_t count, uint64_t bytesEach, const char* what) {
    // Rejects a negative count and any count whose bytes exceed what the archive still holds. The
    // product is taken in 64 bits, so 2147483647 times 8 cannot wrap to a small number. The count
    // is returned so it can be used in place.
    if (count < 0 || uint64_t(count) * bytesEach > ar.remaining())
        throw ArchiveError(ArchiveError::Cause::BadCount,
                           std::string("bad video document: ") + what + " count " + std::to_string(count));
    return count;
}
} // namespace

void CDidoRedDoc::Serialize(Archive& ar) {
    // The image-document record always comes first and the video items follow, in reading as in
    // writing.
    serializeRecord(ar);
    if (ar.isStoring())
        writeRecordExtension(ar);
    else
        readRecordExtension(ar);
}

void CDidoRedDoc::writeRecordExtension(Archive& ar) {
    const SettingsStore& s = settings();
    ar << VideoRecordVersion << framesToRecord << skipFrames << spareValue << moviePath;
    ar << int32_t(s.getInt("Dynamic settings", "direct2disc", 0))
       << s.getString("directories", "tempdir", "");
    // The slot read back as the field rate is written as 2; version 6 readers replace the rate
    // derived from it with the stored fps.
    ar << int32_t(2) << resultsPath;
    const std::vector<FrameHeader>& table =
        movie && movie->headerCount() > 0 ? movie->headers : storedHeaders_;
    const int32_t count = hasFrames() || !table.empty() ? int32_t(table.size()) : 0;
    // On read, the byte count must equal count times sizeof(FrameHeader), so both sides rely on
    // the same struct size.
    ar << count << int32_t(count * int32_t(sizeof(FrameHeader)));
    for (int32_t i = 0; i < count; ++i) {
        const FrameHeader& h = table[size_t(i)];
        ar << h.frameNumber << h.fieldMode << h.x << h.y;
    }
    ar << int32_t(flyingSpot.size());
    for (double v : flyingSpot) ar << v;
    ar << fps;
    ar.writeArray(pairs);
}

void CDidoRedDoc::readRecordExtension(Archive& ar) {
    int32_t version = 0;
    ar >> version;
    // A version outside 1 to VideoRecordVersion stops reading before any video item is stored.
    if (version < 1 || version > VideoRecordVersion) badRecord("version " + std::to_string(version));
    videoVersionRead = version;
    int32_t direct2disc = 0;
    std::string tempdir;
    // direct2disc and tempdir are read into locals only; reading changes no setting.
    ar >> framesToRecord >> skipFrames >> spareValue >> moviePath >> direct2disc >> tempdir;
    int32_t fieldRate = 50;
    if (version > 1) ar >> fieldRate;
    if (version > 2) ar >> resultsPath;
    storedHeaders_.clear();
    if (version > 3) {
        int32_t count = 0, bytes = 0;
        ar >> count >> bytes;
        checkedCount(ar, count, sizeof(FrameHeader), "header");
        if (int64_t(bytes) != int64_t(count) * int64_t(sizeof(FrameHeader)))
            badRecord("header bytes " + std::to_string(bytes) + " for " + std::to_string(count) + " headers");
        storedHeaders_.resize(size_t(count));
        for (FrameHeader& h : storedHeaders_) ar >> h.frameNumber >> h.fieldMode >> h.x >> h.y;
    }
    flyingSpot.clear();
    if (version > 4) {
        int32_t count = 0;
        ar >> count;
        flyingSpot.resize(size_t(checkedCount(ar, count, sizeof(double), "flying-spot")));
        for (double& v : flyingSpot) ar >> v;
    }
    // The rate comes from the field rate: 59 means NTSC, and any other value is halved, e.g. 50
    // gives 25. Version 1 records always use 50.
    fps = fieldRate == 59 ? NtscFps : fieldRate * 0.5;
    logPrintf("fieldspersec=%i ", fieldRate);
    if (version > 5) ar >> fps;
    logPrintf("fps=%f\n", fps);
    // A rate of 0 (or nonsense) would divide the playback timing by zero.
    if (!(fps > 0 && std::isfinite(fps) && fps <= 100000)) {
        logPrintf("bad fps %f: 30 taken\n", fps);
        fps = 30.0;
    }
    // Milliseconds per frame, at least 1: 25 fps gives 40, and 2000 fps gives 1 where the division
    // alone gives 0.
    playbackInterval = std::max(1, int(1000 / fps));
    ar.readArray(pairs);
    // A movie without frames takes the stored headers.
    if (movie && !movie->count) movie->headers = storedHeaders_;
}
