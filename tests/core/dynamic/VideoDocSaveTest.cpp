// Saving a video: the movie beside the record, Save As and its keep-link
// question, ranges, temporaries left by processing, and the results document.

#include "VideoTestSupport.h"

// The first saveAs is answered No, so the movie is copied to copy.mve and the source is left byte
// for byte as it was. The second is answered Yes, so the record keeps its link to that copy and no
// linked.mve is written.
TEST_F(VideoFixture, SaveAsWithNoCopiesTheMovieUnderTheNewNameAndYesKeepsTheLink) {
    auto doc = importedDoc("source.mve", 4);
    const auto original = readFileBytes(dir.file("source.mve"));

    // The answer is queued before saveAs because the keep-link question is asked during the call.
    // The question text names the current movie path.
    prompts.answers.push_back(UserPrompts::Answer::No);
    ASSERT_TRUE(doc->saveAs(dir.file("copy.dcs")));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0],
              dir.file("source.mve") +
                  " yes = keep link to this movie file, no = make a copy with new name.");
    // The copy takes the record's name with .mve in place of .dcs, and the document now points at
    // the copy.
    EXPECT_EQ(doc->moviePath, dir.file("copy.mve"));
    EXPECT_EQ(readFileBytes(dir.file("copy.mve")), original);
    EXPECT_EQ(readFileBytes(dir.file("source.mve")), original);

    prompts.answers.push_back(UserPrompts::Answer::Yes);
    ASSERT_TRUE(doc->saveAs(dir.file("linked.dcs")));
    EXPECT_EQ(doc->moviePath, dir.file("copy.mve"));
    EXPECT_FALSE(exists(dir.file("linked.mve")));
    // Reopening the record proves that the stored link, and not just the in-memory path, names
    // copy.mve.
    auto back = openDoc(dir.file("linked.dcs"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->moviePath, dir.file("copy.mve"));
}

TEST_F(VideoFixture, SaveMovesTheTemporaryOfProcessingBesideTheRecordAndDropsIt) {
    auto doc = importedDoc("walk.mve", 5);
    // Processing the user's own movie writes a temporary named after it with A appended,
    // walkA.mve, and does not touch walk.mve.
    ASSERT_TRUE(runAll(doc->filterRun(FilterCommand::Negative, {})));
    const std::string temporary = doc->moviePath;
    EXPECT_EQ(temporary, dir.file("walkA.mve"));
    ASSERT_TRUE(runAll(doc->filterRun(FilterCommand::Negative, {})));
    // Processed again in place: still the one temporary.
    EXPECT_EQ(doc->moviePath, temporary);

    // Saving moves the temporary to walked.mve beside the record, deletes the temporary and marks
    // the movie as linked.
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("walked.dcs")));
    EXPECT_EQ(doc->moviePath, dir.file("walked.mve"));
    EXPECT_FALSE(exists(temporary));
    EXPECT_TRUE(doc->movie->linked);
    auto back = openDoc(dir.file("walked.dcs"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frameCount(), 5);
    // Negative was applied twice, so each reopened frame must show its own index again.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(showsFrame(*frameOf(*back, i), i)) << i; // inverted twice
    EXPECT_NE(back->history.find("saved as " + dir.file("walked.mve")), std::string::npos);
    // Saved under the name of the user's movie: that file stays, the movie goes beside it.
    ASSERT_TRUE(runAll(doc->filterRun(FilterCommand::Negative, {})));
    // A record named walk.dcs would put its movie at walk.mve, which is the user's file. The
    // expected name is walk-1.mve, and frame 3 of the original is checked to be unchanged.
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("walk.dcs")));
    EXPECT_EQ(doc->moviePath, dir.file("walk-1.mve"));
    CZRMovie original;
    ASSERT_TRUE(original.open(dir.file("walk.mve")));
    EXPECT_TRUE(showsFrame(*original.selectImage(3), 3));
}

TEST_F(VideoFixture, SavingARangeStoresTheHeadersOfTheFramesWritten) {
    auto doc = importedDoc("ranged.mve", 8);
    // Frame i gets an x offset of i and a y offset of 2i, so each reopened frame can be traced
    // back to its source by its header.
    for (int i = 0; i < 8; ++i) doc->movie->setOffsets(i, 2 * i, i, i + 1);
    // Range 3 to 6 yields three frames (3, 4, 5), so the upper bound is not included.
    ASSERT_TRUE(doc->setRange(3, 6));
    prompts.answers.push_back(UserPrompts::Answer::No);
    ASSERT_TRUE(doc->saveAs(dir.file("part.dcs")));
    // The queued No is never used, because saving a range asks no question.
    EXPECT_TRUE(prompts.questions.empty()); // a range is never kept as a link
    EXPECT_EQ(doc->rangeFirst, -1);
    EXPECT_NE(doc->history.find("images 3 to 6 saved as " + dir.file("part.mve")), std::string::npos);

    auto back = openDoc(dir.file("part.dcs"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        back->selectFrame(i);
        EXPECT_TRUE(showsFrame(*back->GetImage(), 3 + i)) << i;
        EXPECT_EQ(back->GetImage()->xOrigin, 3 + i) << i;
        // For example, frame 1 of part.mve came from frame 4, so it carries x origin 4 and y
        // origin 8.
        EXPECT_EQ(back->GetImage()->frameYOrigin(), 2 * (3 + i)) << i;
    }
    // The whole movie is still there under its own name.
    CZRMovie whole;
    ASSERT_TRUE(whole.open(dir.file("ranged.mve")));
    EXPECT_EQ(whole.count, 8);
}

TEST_F(VideoFixture, ANewVideoWithFramesInMemorySavesItsMovieBesideTheRecord) {
    // Raw frames arrive in memory.
    const std::string header = dir.file("cyto.txt");
    writeFileText(header, "<?xml version=\"1.0\"?><SEQ><WIDTH>8</WIDTH><HEIGHT>4</HEIGHT>"
                          "<NUMBER_OF_FRAMES>3</NUMBER_OF_FRAMES><MAGNIFICATION>2.5</MAGNIFICATION></SEQ>");
    std::vector<uint8_t> raw;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 32; ++i) {
            const int sample = (f * 32 + i) * 4; // the 8-bit value times 4
            raw.push_back(uint8_t(sample));
            raw.push_back(uint8_t(sample >> 8));
        }
    writeFileBytes(dir.file("cyto.raw"), raw);
    auto doc = newDoc();
    ASSERT_TRUE(doc->importRaw(header));
    // The title, the default 30 fps and the x scale taken from MAGNIFICATION are all set by
    // importRaw from the header alone.
    EXPECT_EQ(doc->GetTitle(), "raw ops");
    EXPECT_EQ(doc->fps, 30.0);
    EXPECT_EQ(doc->xScale, 2.5);
    ASSERT_EQ(doc->frameCount(), 3);
    // The frames exist only in memory, so the save must write cyto.mve beside the record.
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("cyto.dcs")));
    EXPECT_EQ(doc->moviePath, dir.file("cyto.mve"));
    auto back = openDoc(dir.file("cyto.dcs"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frameCount(), 3);
    EXPECT_EQ(frameOf(*back, 2)->row(0)[5], 2 * 32 + 5);
}

TEST_F(VideoFixture, TheResultsDocumentIsSavedBesideTheVideoAndReopened) {
    auto doc = importedDoc("res.mve", 2);
    doc->results = std::make_unique<CResultDoc>();
    doc->results->quiet = true;
    ColumnDefinition columns[] = {{0, 0, "File", 20, 20, 0}, {1, 0, "Site", 10, 10, 0}};
    doc->results->setColumns(2, columns);
    doc->results->addRow({"res", "nailfold", {}});
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("res.dcs")));
    // The results document is written beside the record as res.rst, and reopening the record
    // reloads it.
    EXPECT_EQ(doc->resultsPath, dir.file("res.rst"));
    auto back = openDoc(dir.file("res.dcs"));
    ASSERT_TRUE(back && back->results);
    EXPECT_EQ(back->results->cellText(0, 1), "nailfold");
}

TEST_F(VideoFixture, PropertiesRefuseARateOfZero) {
    auto doc = importedDoc("p.mve", 2);
    // A rate of zero or below is refused, and fps keeps its previous value of 30.
    EXPECT_FALSE(doc->setProperties(doc->moviePath, 0.0, 0, 0));
    EXPECT_FALSE(doc->setProperties(doc->moviePath, -5.0, 0, 0));
    EXPECT_EQ(doc->fps, 30.0);
    EXPECT_TRUE(doc->setProperties(doc->moviePath, 50.0, 50, 1));
    // At 50 fps the interval is 20, that is 1000 / 50.
    EXPECT_EQ(doc->playbackInterval, 20);
    EXPECT_EQ(doc->movie->rate, 50);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(VideoFixture, StatusTexts) {
    auto doc = importedDoc("s.mve", 150);
    doc->fps = 25;
    doc->selectFrame(0);
    // The image number is zero-padded to three digits and shown out of the total count.
    EXPECT_EQ(doc->imageStatusText(), "Image# 000/150");
    EXPECT_EQ(doc->fieldStatusText(), "Field#   0");
    EXPECT_EQ(doc->timeStatusText(), "00:00.00");
    // At 25 fps there are 50 fields per second. Frame 149 is field 298, and 298 / 50 gives 5.96
    // seconds.
    doc->selectFrame(149); // 298 fields at 50 fields per second
    EXPECT_EQ(doc->imageStatusText(), "Image# 149/150");
    EXPECT_EQ(doc->fieldStatusText(), "Field# 298");
    EXPECT_EQ(doc->timeStatusText(), "00:05.96");
    doc->fps = 1;
    // At 1 fps, frame 149 is 149 seconds, which shows as 02:29.00.
    EXPECT_EQ(doc->timeStatusText(), "02:29.00");
}
