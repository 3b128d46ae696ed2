// The ".dcs" record: what version 6 keeps, how older versions read, the movie
// found again when the record moved, and files that lie about their counts.

#include "VideoTestSupport.h"

#include "core/dynamic/VideoOpen.h"

#include <cmath>
#include <random>

namespace {
// A record as an older program wrote it: the image-document part, then the
// video items up to `version`.
std::vector<uint8_t> oldRecord(int32_t version, int32_t fieldRate, const std::string& moviePath,
                               const std::vector<FrameHeader>& headers = {}, double fps = 0) {
    // The base image document is written first, then the version and the fixed items. The 7 is
    // read back as spareValue, as the version test checks.
    std::vector<uint8_t> bytes;
    ZBasicDoc base;
    Archive ar(bytes, Archive::Mode::Store);
    base.Serialize(ar);
    ar << version << int32_t(300) << int32_t(0) << int32_t(7) << moviePath << int32_t(0) << std::string("");
    // Each later item is written only when the version is above its threshold, so every version
    // gives a record of a different length.
    if (version > 1) ar << fieldRate;
    if (version > 2) ar << std::string("");
    if (version > 3) {
        // The header count is followed by a byte count of 16 per header, which a reader can check
        // against the count.
        ar << int32_t(headers.size()) << int32_t(headers.size() * 16);
        for (const FrameHeader& h : headers) ar << h.frameNumber << h.fieldMode << h.x << h.y;
    }
    if (version > 4) ar << int32_t(0);
    if (version > 5) ar << fps;
    // The pairs array closes every version; each test expects one pair back.
    ar.writeArray(std::vector<VideoPair>{{1, 2}});
    return bytes;
}
} // namespace

TEST_F(VideoFixture, Version6KeepsEveryFieldAndTheOffsetsTheMovieFileLacks) {
    auto doc = importedDoc("clip.mve", 5);
    // Frames 2 and 3 are moved, since the end frame 4 is excluded, as the loop below checks.
    doc->movie->setOffsets(3, -4, 2, 4);
    doc->fps = 12.5;
    doc->framesToRecord = 77;
    doc->skipFrames = 2;
    doc->spareValue = 9;
    doc->pairs = {{4, 5}, {6, 7}};
    doc->flyingSpot = {0.5, 1.5, 2.5, 3.5, 4.5};
    const std::string path = dir.file("clip.dcs");
    ASSERT_TRUE(doc->OnSaveDocument(path));

    auto back = openDoc(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->videoVersionRead, 6);
    EXPECT_EQ(back->fps, 12.5);
    // 1000 ms / 12.5 fps = 80 ms between frames.
    EXPECT_EQ(back->playbackInterval, 80);
    EXPECT_EQ(back->framesToRecord, 77);
    EXPECT_EQ(back->skipFrames, 2);
    EXPECT_EQ(back->spareValue, 9);
    EXPECT_EQ(back->pairs, (std::vector<VideoPair>{{4, 5}, {6, 7}}));
    EXPECT_EQ(back->flyingSpot, doc->flyingSpot);
    ASSERT_EQ(back->frameCount(), 5);
    EXPECT_EQ(back->moviePath, dir.file("clip.mve"));
    // The movie file holds no offsets: they come from the record.
    for (int i = 0; i < 5; ++i) {
        back->selectFrame(i);
        const bool moved = i >= 2 && i < 4;
        EXPECT_EQ(back->GetImage()->xOrigin, moved ? 3 : 0) << i;
        EXPECT_EQ(back->GetImage()->frameYOrigin(), moved ? -4 : 0) << i;
        EXPECT_TRUE(showsFrame(*back->GetImage(), i));
    }
}

TEST_F(VideoFixture, OlderVersionsTakeTheirFrameRateFromTheFieldRate) {
    const std::string movie = writeMovie("old.mve", 3);
    struct Case {
        int32_t version, fieldRate;
        double fps;
        double expectedFps;
    } cases[] = {
        {1, 59, 0, 25.0},              // no field rate stored: 50 fields per second
        {2, 59, 0, 29.97002997002997}, // NTSC
        {5, 60, 0, 30.0},              //
        {6, 2, 15.0, 15.0},            // the stored rate wins
        {6, 2, 0.0, 30.0},             // a rate of 0 would divide by zero
        {6, 2, std::nan(""), 30.0},    //
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("v" + std::to_string(c.version) + ".dcs");
        writeFileBytes(path, oldRecord(c.version, c.fieldRate, movie, {}, c.fps));
        auto doc = openDoc(path);
        ASSERT_TRUE(doc) << c.version;
        EXPECT_DOUBLE_EQ(doc->fps, c.expectedFps) << c.version << " " << c.fieldRate;
        // The interval is cut to whole milliseconds: at 29.97 fps, 1000 / 29.97 = 33.37 gives 33,
        // and 25 fps gives 40.
        EXPECT_EQ(doc->playbackInterval, int(1000 / c.expectedFps));
        EXPECT_EQ(doc->frameCount(), 3);
        EXPECT_EQ(doc->spareValue, 7);
        EXPECT_EQ(doc->pairs.size(), 1u);
    }
}

TEST_F(VideoFixture, HostileCountsAndTruncatedRecordsFailCleanly) {
    const std::string movie = writeMovie("m.mve", 2);
    // A valid version-6 record with two headers is the base for every damaged copy.
    std::vector<uint8_t> good = oldRecord(6, 2, movie, {{0, 0, 1, 1}, {2, 0, 3, 3}}, 25.0);
    // Locate the header count: 16 bytes x 2 of headers follow it and its byte count.
    auto findWord = [&](int32_t a, int32_t b) {
        for (size_t i = 0; i + 8 <= good.size(); ++i)
            if (std::memcmp(&good[i], &a, 4) == 0 && std::memcmp(&good[i + 4], &b, 4) == 0) return i;
        return size_t(0);
    };
    // The pair (2, 32) is the header count and its byte count, 2 x 16. A return of 0 means no
    // match: offset 0 cannot be the pair, because the base document is written before it.
    const size_t countAt = findWord(2, 32);
    ASSERT_GT(countAt, 0u);
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[at], &value, 4);
        return bad;
    };
    // The word after the count, the byte count and the 32 header bytes is the version-5 item.
    const size_t spotAt = countAt + 8 + 32;
    // The damage cases are counts that are huge or negative, a byte count that disagrees with two
    // headers (48 would fit three), and huge or negative values in the word after the headers.
    std::vector<std::vector<uint8_t>> bad = {patched(countAt, 0x7FFFFFFF), patched(countAt, -1),
                                             patched(countAt + 4, 48),     patched(countAt + 4, 0x7FFFFFFF),
                                             patched(spotAt, 0x10000000),  patched(spotAt, -5)};
    // Truncated copies are cut at every seventh length from 1 byte up.
    for (size_t cut = 1; cut < good.size(); cut += 7)
        bad.emplace_back(good.begin(), good.begin() + long(cut));
    for (size_t k = 0; k < bad.size(); ++k) {
        const std::string path = dir.file("bad.dcs");
        writeFileBytes(path, bad[k]);
        auto doc = newDoc();
        // quiet is set so that a failed open does not stop to show a message.
        doc->quiet = true;
        EXPECT_FALSE(doc->OnOpenDocument(path)) << k;
        EXPECT_FALSE(doc->hasFrames()) << k;
    }
    writeFileBytes(dir.file("good.dcs"), good);
    // The untouched bytes must still open, so the failures above come from the damage.
    EXPECT_TRUE(openDoc(dir.file("good.dcs")));
}

// Random damage to a valid record: every open either fails cleanly or gives a sane document.
TEST_F(VideoFixture, FuzzedRecordsNeverCrashTheReader) {
    const std::string movie = writeMovie("fz.mve", 3);
    const std::vector<uint8_t> seed =
        oldRecord(6, 2, movie, {{0, 0, 1, 1}, {2, 0, 3, 3}, {4, 0, 5, 5}}, 25.0);
    std::mt19937 random(99);
    // These values are likely to trip count and size checks: signs, limits, and multiples of the
    // header size.
    const int32_t nasty[] = {-1, 0, 1, 0x7FFFFFFF, int32_t(0x80000000), 16, 48, 0x10000};
    for (int run = 0; run < 400; ++run) {
        std::vector<uint8_t> bytes = seed;
        for (int k = 0, n = 1 + int(random() % 4); k < n; ++k) {
            // Keeping at below size - 4 keeps the four-byte write inside the buffer.
            const size_t at = random() % (bytes.size() - 4);
            if (random() % 2) {
                bytes[at] = uint8_t(random());
            } else {
                const int32_t v = nasty[random() % std::size(nasty)];
                std::memcpy(&bytes[at], &v, 4);
            }
        }
        // One run in five is also truncated at a random length.
        if (random() % 5 == 0) bytes.resize(random() % bytes.size());
        writeFileBytes(dir.file("fz.dcs"), bytes);
        auto doc = newDoc();
        doc->quiet = true;
        // An open that succeeds must still keep at most three frames, a finite positive rate and
        // an interval of at least 1 ms, and the last frame must be selectable.
        if (doc->OnOpenDocument(dir.file("fz.dcs"))) {
            EXPECT_LE(doc->frameCount(), 3);
            EXPECT_TRUE(doc->fps > 0 && std::isfinite(doc->fps));
            EXPECT_GE(doc->playbackInterval, 1);
            if (doc->hasFrames()) doc->selectFrame(doc->frameCount() - 1);
        } else {
            EXPECT_FALSE(doc->hasFrames());
        }
    }
}

TEST_F(VideoFixture, AMovedRecordFindsItsMovieBesideIt) {
    auto doc = importedDoc("trip.mve", 4);
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("trip.dcs")));
    const std::string away = dir.file("away");
    std::filesystem::create_directory(away);
    std::filesystem::rename(dir.file("trip.dcs"), away + "/trip.dcs");
    std::filesystem::rename(dir.file("trip.mve"), away + "/trip.mve");

    auto back = openDoc(away + "/trip.dcs");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frameCount(), 4);
    EXPECT_EQ(back->moviePath, away + "/trip.mve");
    // The movie beside the moved record is found without a file question.
    EXPECT_TRUE(prompts.fileTitles.empty()); // nothing asked
}

TEST_F(VideoFixture, AMissingMovieIsAskedForOrTheRecordOpensWithoutFrames) {
    auto doc = importedDoc("lost.mve", 3);
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("lost.dcs")));
    std::filesystem::rename(dir.file("lost.mve"), dir.file("found-elsewhere.mve"));

    prompts.files.push_back(dir.file("found-elsewhere.mve"));
    auto located = openDoc(dir.file("lost.dcs"));
    ASSERT_TRUE(located);
    EXPECT_EQ(located->frameCount(), 3);
    EXPECT_EQ(located->moviePath, dir.file("found-elsewhere.mve"));
    // The document counts as modified because the movie path it holds changed.
    EXPECT_TRUE(located->IsModified());
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_NE(prompts.messages.back().find("Please specify new location."), std::string::npos);

    // The nullopt answer stands for a cancelled file question: the record still opens, but with no
    // frames, no image and no runnable filter.
    prompts.files.push_back(std::nullopt); // the user cancels
    auto without = openDoc(dir.file("lost.dcs"));
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->hasFrames());
    EXPECT_EQ(without->GetImage(), nullptr);
    EXPECT_FALSE(runAll(without->filterRun(FilterCommand::Negative, {})));
}

TEST_F(VideoFixture, OpenVideoDocumentTakesRecordsMoviesAndAvis) {
    auto doc = importedDoc("any.mve", 3);
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("any.dcs")));
    std::string error;
    for (const char* name : {"any.dcs", "any.mve"}) {
        auto opened = openVideoDocument(dir.file(name), error);
        ASSERT_TRUE(opened) << name << ": " << error;
        EXPECT_EQ(opened->frameCount(), 3);
    }
    std::string status;
    ASSERT_TRUE(doc->movie->saveAVI(dir.file("any.avi"), status, 25, 1, 0, -1, false));
    auto avi = openVideoDocument(dir.file("any.avi"), error);
    ASSERT_TRUE(avi) << error;
    EXPECT_EQ(avi->frameCount(), 3);
    EXPECT_EQ(avi->fps, 25.0);
    // An AVI opens as a new record whose path name is the AVI's name with ".dcs" added.
    EXPECT_EQ(avi->GetPathName(), dir.file("any.avi") + ".dcs");

    writeFileText(dir.file("junk.dcs"), "not a record");
    // Text that is not a record fails with an error message, and so do a missing movie and an
    // unknown extension.
    EXPECT_FALSE(openVideoDocument(dir.file("junk.dcs"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(openVideoDocument(dir.file("none.mve"), error));
    EXPECT_FALSE(openVideoDocument(dir.file("any.txt"), error));
}
