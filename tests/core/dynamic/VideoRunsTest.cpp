// The frame-wide commands as step runs: equal frame by frame to the still
// image's operation, in place or into a new file, cancelled, and the frame
// pair, deletion and export runs.

#include "VideoTestSupport.h"

#include "core/analysis/filters/GreyBin.h"
#include "core/dynamic/FrameOps.h"
#include "core/dynamic/VideoRuns.h"
#include "core/movie/AviReader.h"

#include <algorithm>

namespace {
// Runs `steps` steps, then cancels and finishes.
bool cancelAfter(std::unique_ptr<MovieRun> run, int steps) {
    // A missing run or a failed start is reported as false before any step is taken.
    if (!run || !run->start()) return false;
    // The loop stops early if step returns false, so a run shorter than `steps` is simply run out.
    for (int i = 0; i < steps && run->step(); ++i) {
    }
    // After cancel, one further step is taken before finish. Every test below expects finish to
    // return false for a cancelled run.
    run->cancel();
    run->step();
    return run->finish();
}

// Builds the reference result: a copy of the frame put through the still-image filter within the
// same ROI, so the original frame is never altered.
FramePtr filtered(const CZRimage& frame, FilterCommand command, const FilterParameters& p,
                  const ImageRect& roi) {
    auto copy = std::make_unique<CZRimage>();
    copy->copyFrom(frame);
    applyFilter(*copy, roi, command, p);
    return copy;
}
} // namespace

TEST_F(VideoFixture, AFrameWideFilterEqualsTheStillImageFilterOnEveryFrameOfTheRange) {
    FilterParameters lowPass;
    lowPass.window = 5;
    FilterParameters threshold;
    threshold.level = 100;
    struct Case {
        FilterCommand command;
        FilterParameters parameters;
        ArchiveRect roi;
    } cases[] = {
        {FilterCommand::LowPass, lowPass, {}},         {FilterCommand::LowPass, lowPass, {10, 5, 40, 30}},
        {FilterCommand::Negative, {}, {0, 0, 20, 48}}, {FilterCommand::Equalise, {}, {}},
        {FilterCommand::Threshold, threshold, {}},     {FilterCommand::MLULU, {}, {3, 3, 60, 44}},
    };
    for (const Case& c : cases) {
        auto doc = importedDoc("f.mve", 8);
        doc->movie->setOffsets(2, 4, 4, 6);
        std::vector<FramePtr> before;
        // The frames are captured before the run because afterwards the document shows only the
        // processed range.
        for (int i = 0; i < 8; ++i) before.push_back(frameOf(*doc, i));
        doc->setRoi(c.roi);
        ASSERT_TRUE(doc->setRange(2, 6));
        // The user's movie is never processed in place. The result is a new file holding just the
        // four frames 2 to 5, and the range is reset.
        ASSERT_TRUE(runAll(doc->filterRun(c.command, c.parameters)));
        // The user's movie stays; the result holds the range in a new file.
        ASSERT_EQ(doc->frameCount(), 4);
        EXPECT_EQ(doc->rangeFirst, -1);
        for (int i = 0; i < 4; ++i) {
            const CZRimage& was = *before[size_t(2 + i)];
            // The ROI stays where the view shows it; each frame lies at its offsets beneath.
            const ImageRect roi{c.roi.left, c.roi.top, c.roi.right, c.roi.bottom};
            EXPECT_TRUE(samePixels(*frameOf(*doc, i), *filtered(was, c.command, c.parameters, roi)))
                << int(c.command) << " frame " << i;
            EXPECT_EQ(frameOf(*doc, i)->xOrigin, was.xOrigin);
        }
        // The history must begin with the filter's own history text.
        EXPECT_EQ(doc->history.substr(0, filterHistoryText(c.command, c.parameters).size()),
                  filterHistoryText(c.command, c.parameters));
        EXPECT_TRUE(doc->IsModified());
        // The output file is removed before the next case imports f.mve again.
        std::filesystem::remove(doc->moviePath);
    }
}

TEST_F(VideoFixture, TheUsersMovieIsProcessedIntoATemporaryWhichIsThenProcessedInPlace) {
    auto doc = importedDoc("own.mve", 6);
    const auto own = readFileBytes(dir.file("own.mve"));
    // The first run writes ownA.mve, leaves own.mve unchanged and leaves the movie unlinked.
    ASSERT_TRUE(runAll(doc->filterRun(FilterCommand::Negative, {})));
    EXPECT_EQ(doc->moviePath, dir.file("ownA.mve"));
    EXPECT_EQ(readFileBytes(dir.file("own.mve")), own);
    EXPECT_FALSE(doc->movie->linked);

    // A range of the temporary: processed where it lies, the other frames kept.
    ASSERT_TRUE(doc->setRange(1, 3));
    ASSERT_TRUE(runAll(doc->filterRun(FilterCommand::Negative, {})));
    EXPECT_EQ(doc->moviePath, dir.file("ownA.mve"));
    EXPECT_FALSE(exists(dir.file("ownB.mve")));
    ASSERT_EQ(doc->frameCount(), 6);
    EXPECT_EQ(doc->rangeFirst, 1);
    for (int i = 0; i < 6; ++i) {
        // Frames 1 and 2 were inverted twice and match the original. Every other frame was
        // inverted once.
        const bool twice = i >= 1 && i < 3;
        auto expected = makeFrame(64, 48, ColourSet::Grey, i);
        if (!twice) applyFilter(*expected, {}, FilterCommand::Negative, {});
        EXPECT_TRUE(samePixels(*frameOf(*doc, i), *expected)) << i;
    }
}

TEST_F(VideoFixture, CancellingANewFileRunLeavesNoFileAndTheMovieAsItWas) {
    auto doc = importedDoc("keep.mve", 6);
    // The flag is cleared first so the test can show that a cancelled run does not set it again.
    doc->SetModifiedFlag(false);
    const std::string history = doc->history;
    // After two of six steps the run is cancelled. No keepA.mve is left behind, and the path and
    // history are unchanged.
    EXPECT_FALSE(cancelAfter(doc->filterRun(FilterCommand::Negative, {}), 2));
    EXPECT_FALSE(exists(dir.file("keepA.mve")));
    EXPECT_EQ(doc->moviePath, dir.file("keep.mve"));
    EXPECT_EQ(doc->history, history);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(doc->frameCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(showsFrame(*frameOf(*doc, i), i)) << i;

    // The same for the frame-pair, deletion and export runs.
    EXPECT_FALSE(cancelAfter(doc->subtractTraceRun(), 2));
    ASSERT_TRUE(doc->setRange(1, 2));
    // The unasked variant is used so that no prompt answer needs to be queued.
    EXPECT_FALSE(cancelAfter(doc->deleteFramesRunUnasked(true), 2));
    EXPECT_FALSE(cancelAfter(doc->exportAviRun(), 2));
    EXPECT_FALSE(exists(dir.file("keep.mve-export.avi")));
    // Only the user's movie and files with the allowed prefix may remain in the directory after
    // the cancelled runs.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "keep.mve" || name.rfind("orvalis.", 0) == 0) << name;
    }
    EXPECT_EQ(doc->frameCount(), 6);
}

TEST_F(VideoFixture, CancellingInPlaceKeepsTheFramesDoneAndSaysSoInTheHistory) {
    auto doc = importedDoc("tmp.mve", 6);
    ASSERT_TRUE(runAll(doc->filterRun(FilterCommand::Negative, {}))); // now a temporary
    // Cancelling in place after three steps keeps those frames done: frames 0 to 2 are inverted
    // twice, back to the original, while frames 3 to 5 are inverted once.
    EXPECT_FALSE(cancelAfter(doc->filterRun(FilterCommand::Negative, {}), 3));
    EXPECT_EQ(doc->moviePath, dir.file("tmpA.mve"));
    ASSERT_EQ(doc->frameCount(), 6);
    for (int i = 0; i < 6; ++i) {
        auto expected = makeFrame(64, 48, ColourSet::Grey, i);
        if (i >= 3) applyFilter(*expected, {}, FilterCommand::Negative, {});
        EXPECT_TRUE(samePixels(*frameOf(*doc, i), *expected)) << i;
    }
    EXPECT_NE(doc->history.find("Invert (cancelled after 3 of 6 frames: 0 to 2)"), std::string::npos)
        << doc->history;
}

TEST_F(VideoFixture, DeletingFrames10To20Of100LeavesNinetyAndResetsTheRange) {
    auto doc = importedDoc("hundred.mve", 100, 16, 8);
    doc->setRange(10, 20);
    // The first call is answered No and returns no run. The second is answered Yes, and both ask
    // the same question.
    prompts.answers = {UserPrompts::Answer::No, UserPrompts::Answer::Yes};
    EXPECT_FALSE(doc->deleteFramesRun(true));
    auto run = doc->deleteFramesRun(true);
    ASSERT_EQ(prompts.questions,
              (std::vector<std::string>{"delete all images from image 10 upto image 20?",
                                        "delete all images from image 10 upto image 20?"}));
    ASSERT_TRUE(runAll(std::move(run)));
    // Deleting 10 to 20 removes ten frames, leaving 90. The frame count, the frames to record, the
    // range and the current frame are all reset.
    ASSERT_EQ(doc->frameCount(), 90);
    EXPECT_EQ(doc->framesToRecord, 90);
    EXPECT_EQ(doc->rangeFirst, -1);
    EXPECT_EQ(doc->rangeLast, -1);
    EXPECT_EQ(doc->currentFrame(), 0);
    // Frames from 10 onward show the old index plus ten; for example, frame 50 shows 60.
    for (int i : {0, 9, 10, 50, 89}) EXPECT_TRUE(showsFrame(*frameOf(*doc, i), i < 10 ? i : i + 10)) << i;

    doc->setRange(5, 8);
    prompts.questions.clear();
    // Keeping only 5 to 8 leaves frames 5, 6 and 7, so frame 2 shows 7.
    ASSERT_TRUE(runAll(doc->deleteFramesRun(false)));
    EXPECT_EQ(prompts.questions[0], "delete all images except image 5 upto image 8?");
    ASSERT_EQ(doc->frameCount(), 3);
    EXPECT_TRUE(showsFrame(*frameOf(*doc, 2), 7));

    doc->setRange(-1, -1);
    // The keep-only delete is refused once the range is cleared.
    EXPECT_FALSE(doc->deleteFramesRun(false)); // needs a range
}

TEST_F(VideoFixture, SubtractImageRefusesAPictureOfAnotherSize) {
    auto doc = importedDoc("sub.mve", 3);
    auto small = makeFrame(32, 48, ColourSet::Grey, 0);
    ASSERT_TRUE(small->save(dir.file("small.bmp")));
    // A 32 x 48 picture is refused with a message giving both sizes, and a missing file is refused
    // too.
    EXPECT_FALSE(doc->subtractImageRun(dir.file("small.bmp")));
    EXPECT_NE(prompts.messages.back().find("is 32 x 48 grey; the frames are 64 x 48 grey"),
              std::string::npos);
    EXPECT_FALSE(doc->subtractImageRun(dir.file("missing.bmp")));

    auto picture = makeGrey(64, 48, [](int x, int y) { return (x + y) % 50; });
    ASSERT_TRUE(picture->save(dir.file("bg.bmp")));
    ASSERT_TRUE(runAll(doc->subtractImageRun(dir.file("bg.bmp"))));
    for (int i = 0; i < 3; ++i) {
        auto expected = makeFrame(64, 48, ColourSet::Grey, i);
        subtractPicture(*expected, *picture, {0, 0, 64, 48});
        EXPECT_TRUE(samePixels(*frameOf(*doc, i), *expected)) << i;
        // The picture's value at (9, 7) is (9 + 7) % 50 = 16, so the pixel drops by 16, floored at
        // zero.
        EXPECT_EQ(expected->row(7)[9], std::max(0, makeFrame(64, 48, 0, i)->row(7)[9] - 16));
    }
}

TEST_F(VideoFixture, FramePairCommandsGiveTheirFormulasOnTheOverlap) {
    auto pixel = [](const FramePtr& f, int x, int y) { return int(f->row(y)[x]); };
    {
        auto doc = importedDoc("trace.mve", 5);
        // Each of the 4 results is frame i minus frame i + 1, plus 128, clamped to 0..255.
        ASSERT_TRUE(runAll(doc->subtractTraceRun()));
        ASSERT_EQ(doc->frameCount(), 4);
        for (int i = 0; i < 4; ++i) {
            auto a = makeFrame(64, 48, 0, i), b = makeFrame(64, 48, 0, i + 1);
            EXPECT_EQ(pixel(frameOf(*doc, i), 7, 3),
                      std::clamp(pixel(a, 7, 3) - pixel(b, 7, 3) + 128, 0, 255));
        }
    }
    {
        auto doc = importedDoc("square.mve", 4);
        // Frame 1 is offset by (3, 2), and the square differences are capped at 255.
        doc->movie->setOffsets(3, 2, 1, 2); // frame 1 lies 3 right, 2 down
        ASSERT_TRUE(runAll(doc->squareDifferencesRun(false)));
        ASSERT_EQ(doc->frameCount(), 3);
        auto f0 = makeFrame(64, 48, 0, 0), f1 = makeFrame(64, 48, 0, 1), f2 = makeFrame(64, 48, 0, 2);
        auto sq = [](int d) { return std::min(d * d, 255); };
        // Frame 0 at (0,0) against frame 1 at (3,2): pixel (x,y) meets (x-3, y-2).
        auto r0 = frameOf(*doc, 0);
        EXPECT_EQ(pixel(r0, 10, 10), sq(pixel(f0, 10, 10) - pixel(f1, 7, 8)));
        // At x = 1 the partner pixel would be at x = -2, outside frame 1, so the result is 0.
        EXPECT_EQ(pixel(r0, 1, 10), 0); // frame 1 does not reach
        auto r1 = frameOf(*doc, 1);
        // Frame 1 at (3, 2) against frame 2 at (0, 0): pixel (10, 10) meets (13, 12). At x = 62
        // the partner would be at 65, beyond the width of 64, so it gives 0.
        EXPECT_EQ(pixel(r1, 10, 10), sq(pixel(f1, 10, 10) - pixel(f2, 13, 12)));
        EXPECT_EQ(pixel(r1, 62, 10), 0);
        EXPECT_EQ(r1->xOrigin, 3);
    }
    {
        auto doc = importedDoc("current.mve", 4);
        doc->selectFrame(2);
        // Against the current frame 2, every frame is compared and the count stays at 4.
        ASSERT_TRUE(runAll(doc->squareDifferencesRun(true)));
        ASSERT_EQ(doc->frameCount(), 4);
        auto ref = makeFrame(64, 48, 0, 2);
        for (int i = 0; i < 4; ++i) {
            auto f = makeFrame(64, 48, 0, i);
            EXPECT_EQ(
                pixel(frameOf(*doc, i), 5, 5),
                std::min((pixel(f, 5, 5) - pixel(ref, 5, 5)) * (pixel(f, 5, 5) - pixel(ref, 5, 5)), 255));
        }
    }
    auto single = importedDoc("one.mve", 1);
    // A single frame has no pair, so the trace subtraction fails.
    EXPECT_FALSE(runAll(single->subtractTraceRun()));
}

TEST_F(VideoFixture, TheExportKeepsAnNtscRateExactAndIsNamedAfterTheMovie) {
    auto doc = importedDoc("ntsc.mve", 4);
    doc->fps = 29.97002997002997;
    auto run = doc->exportAviRun();
    ASSERT_TRUE(runAll(std::move(run)));
    const std::string out = dir.file("ntsc.mve-export.avi");
    AviReader reader;
    std::string why;
    ASSERT_TRUE(reader.open(out, why)) << why;
    EXPECT_EQ(reader.info().frames, 4);
    // The NTSC rate is written exactly as 30000 / 1001.
    EXPECT_EQ(double(reader.info().rate) / reader.info().scale, 30000.0 / 1001.0);
    // The first export is kept, so the next path gains -1.
    EXPECT_EQ(doc->exportPath(), dir.file("ntsc.mve-export-1.avi")); // the first export stays

    struct Case {
        double fps;
        AviRate expected;
    } rates[] = {{25, {25, 1}}, {29.97002997002997, {30000, 1001}}, {12.5, {25, 2}}, {29.97, {2997, 100}}};
    for (const Case& c : rates) {
        const AviRate r = aviRateFor(c.fps, nullptr);
        EXPECT_EQ(r.rate, c.expected.rate) << c.fps;
        EXPECT_EQ(r.scale, c.expected.scale) << c.fps;
    }

    // A movie with no file: named after the document, or refused.
    const std::string header = dir.file("r.txt");
    writeFileText(header, "<?xml version=\"1.0\"?><S><WIDTH>8</WIDTH><HEIGHT>4</HEIGHT></S>");
    // The file holds 128 zero bytes, which is two frames' worth of 16-bit samples at 8 x 4.
    writeFileBytes(dir.file("r.raw"), std::vector<uint8_t>(8 * 4 * 2 * 2, 0));
    auto memory = newDoc();
    ASSERT_TRUE(memory->importRaw(header));
    // With neither a movie file nor a document path there is no export name, and the export is
    // refused.
    EXPECT_EQ(memory->exportPath(), "");
    EXPECT_FALSE(memory->exportAviRun());
    memory->SetPathName(dir.file("named.dcs"));
    EXPECT_EQ(memory->exportPath(), dir.file("named-export.avi"));
}

TEST_F(VideoFixture, ColourPlanesAndGreyConversionWriteANewMovieOfTheOtherKind) {
    struct Case {
        bool colour;
        int kind, bytesPerPixel;
    } cases[] = {{true, ColourSet::Colour, 3}, {false, ColourSet::Grey, 1}};
    for (const Case& c : cases) {
        auto doc = newDoc();
        // Each case starts from a Bayer movie with offsets on frames within the range.
        ASSERT_TRUE(doc->importMovie(writeMovie("bayer.mve", 6, 64, 48, ColourSet::Bayer)));
        doc->movie->setOffsets(5, -2, 3, 5);
        std::vector<FramePtr> before;
        for (int i = 0; i < 6; ++i) before.push_back(frameOf(*doc, i));
        ASSERT_TRUE(doc->setRange(1, 5));
        ASSERT_TRUE(
            runAll(c.colour ? doc->colourPlanesRun() : doc->filterRun(FilterCommand::ConvertToGrey, {})));
        // Reopened from its file: every frame of the range, in the new kind, at its offsets.
        ASSERT_EQ(doc->frameCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const CZRimage& was = *before[size_t(1 + i)];
            CZRimage expected(64, 48, 0, FieldMode::Frame, c.kind);
            if (c.colour) {
                // For colour planes the expected image takes the same pixels in colour form. For
                // grey, the still-image conversion is applied.
                expected.copyPixels(was);
            } else {
                expected.copyFrom(was);
                ConvertToGrey(expected);
            }
            auto got = frameOf(*doc, i);
            EXPECT_EQ(got->colourSet, c.kind);
            EXPECT_EQ(got->bytesPerPixel, c.bytesPerPixel);
            EXPECT_TRUE(samePixels(*got, expected)) << "frame " << i;
            EXPECT_EQ(got->xOrigin, was.xOrigin);
            EXPECT_EQ(got->frameYOrigin(), was.frameYOrigin());
        }
        EXPECT_NE(doc->history.find(c.colour ? "Colour Planes to RGB" : "Convert to grey"),
                  std::string::npos);
        std::filesystem::remove(doc->moviePath);
    }
    // Frames without colour planes are refused with a message, and nothing is written.
    auto grey = importedDoc("grey.mve", 3);
    const size_t messages = prompts.icons.size();
    // A grey movie has no colour planes, so both commands return no run. Each refusal adds one
    // message.
    EXPECT_EQ(grey->colourPlanesRun(), nullptr);
    EXPECT_EQ(grey->filterRun(FilterCommand::ConvertToGrey, {}), nullptr);
    EXPECT_EQ(prompts.icons.size(), messages + 2);
}
