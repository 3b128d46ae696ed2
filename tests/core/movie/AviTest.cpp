// AVI exchange with the real peers: ffmpeg writes AVIs in several codecs that
// we read exactly (lossless) or closely (MJPEG); ffprobe and ffmpeg read the
// AVIs we write. Random access, frame rates, files without an index, damaged
// files, the export onto a canvas, recording and processing into AVI.

#include "MovieTestSupport.h"

#include "core/image/Dib.h"
#include "core/movie/AviReader.h"
#include "core/movie/AviRecordingEncodeRun.h"
#include "core/movie/AviWriter.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>

namespace fs = std::filesystem;

namespace {
// Every peer AVI, raw input file and most recordings use 12 frames of 64 × 48; both sizes are
// even, which the 4:2:0 frame size in the recording test assumes.
constexpr int W = 64, H = 48, Frames = 12;

// Answers a choice with the first button whose text contains wanted, after handing the question to
// DefaultPrompts and recording the buttons offered; with no match it gives no choice.
class ChoosingPrompts : public DefaultPrompts {
public:
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& buttons, int) override {
        offered = buttons;
        DefaultPrompts::choose(title, text, buttons, 0);
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].find(wanted) != std::string::npos) return int(i);
        return std::nullopt;
    }
    std::string wanted;
    std::vector<std::string> offered;
};

// The AVIs ffmpeg writes for these tests, made once in one run (starting
// ffmpeg costs more than encoding these small files).
struct PeerAvi {
    const char* name;
    // The colour set a reader must report for this file.
    int colourSet;
    // Output options placed after this file's -map of its video input.
    std::vector<std::string> codec;
    const char* input = nullptr; // "grey", "colour" or "ntsc" (grey at 30000/1001)
    // Maps the sine input's audio ahead of the video, so the video is not the file's first stream
    // and a reader has to pass over the audio.
    bool audioFirst = false;
};

// Built once; SetUpTestSuite writes these files in list order and the tests look them up by name.
const std::vector<PeerAvi>& peerAvis() {
    static const std::vector<PeerAvi> list = {
        {"raw-grey.avi", ColourSet::Grey, {"-c:v", "rawvideo", "-pix_fmt", "gray"}, "grey"},
        {"raw-colour.avi", ColourSet::Colour, {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, "colour"},
        {"ffv1-grey.avi", ColourSet::Grey, {"-c:v", "ffv1"}, "grey"},
        {"ffv1-colour.avi", ColourSet::Colour, {"-c:v", "ffv1", "-pix_fmt", "bgr0"}, "colour"},
        {"h264-grey.avi",
         ColourSet::Grey,
         {"-c:v", "libx264", "-qp", "0", "-g", "5", "-bf", "2"},
         "grey",
         true},
        {"h264-colour.avi",
         ColourSet::Colour,
         {"-c:v", "libx264rgb", "-qp", "0", "-g", "5", "-bf", "2"},
         "colour"},
        {"mjpeg.avi", ColourSet::Colour, {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj444p"}, "colour"},
        {"ntsc.avi", ColourSet::Grey, {"-c:v", "rawvideo"}, "ntsc"},
        {"gop4.avi", ColourSet::Grey, {"-c:v", "libx264", "-qp", "0", "-g", "4"}, "grey"},
    };
    return list;
}

class AviTest : public ::testing::Test {
protected:
    // Writes the raw grey and colour frames, then declares four inputs whose order fixes their
    // ffmpeg indexes: 0 grey at 30 per second, 1 colour at 30, 2 the same grey bytes at
    // 30000/1001, 3 half a second of sine tone. Each PeerAvi then adds one output, all in a single
    // ffmpeg run.
    static void SetUpTestSuite() {
        peers = new TempDir;
        std::vector<std::string> args;
        // Concatenates the rows of frames 0 to 11 as headerless raw video and returns the file's
        // path.
        auto raw = [&](int colourSet, const char* name) {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < Frames; ++i) putRows(bytes, *makeFrame(W, H, colourSet, i));
            writeFileBytes(peers->file(name), bytes);
            return peers->file(name);
        };
        const std::string size = std::to_string(W) + "x" + std::to_string(H);
        for (auto [input, format, rate] : {std::tuple{raw(ColourSet::Grey, "in.gray"), "gray", "30"},
                                           std::tuple{raw(ColourSet::Colour, "in.bgr"), "bgr24", "30"},
                                           std::tuple{peers->file("in.gray"), "gray", "30000/1001"}})
            args.insert(args.end(),
                        {"-f", "rawvideo", "-pix_fmt", format, "-s", size, "-r", rate, "-i", input});
        args.insert(args.end(), {"-f", "lavfi", "-t", "0.5", "-i", "sine=frequency=440:sample_rate=8000"});
        for (const PeerAvi& avi : peerAvis()) {
            // Turns the input name into the ffmpeg index set up above; any name other than grey or
            // colour maps to input 2.
            const std::string in = std::string(avi.input) == "grey"     ? "0"
                                   : std::string(avi.input) == "colour" ? "1"
                                                                        : "2";
            // This -map comes before the video's, so the audio becomes the file's first stream.
            if (avi.audioFirst) args.insert(args.end(), {"-map", "3:a", "-c:a", "pcm_s16le"});
            args.insert(args.end(), {"-map", in + ":v"});
            args.insert(args.end(), avi.codec.begin(), avi.codec.end());
            args.push_back(peers->file(avi.name));
        }
        // Any encoder failure fails the suite's setup, with ffmpeg's error text in the message.
        RunResult r = ffmpeg(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete peers;
        peers = nullptr;
    }

    // Each test gets its own settings folder, the log switched on (two tests read orvalis.log from
    // that folder) and the choosing prompts.
    void SetUp() override {
        useTestSettings(dir);
        enableLog(true);
        setUserPrompts(&prompts);
    }

    static RunResult ffmpeg(std::vector<std::string> args) {
        // -v error limits ffmpeg's output to errors, -nostdin keeps it from reading the terminal
        // and -y lets it overwrite files left by an earlier call.
        args.insert(args.begin(), {"-v", "error", "-nostdin", "-y"});
        return runProgram("ffmpeg", args);
    }

    // A peer AVI, copied into this test's folder (tests may damage it).
    std::string peerAvi(const std::string& name) {
        // Overwrites any earlier copy, so each call starts from the suite's untouched file.
        std::filesystem::copy_file(peers->file(name), dir.file(name), fs::copy_options::overwrite_existing);
        return dir.file(name);
    }

    // What ffprobe counts and sees in the first video stream.
    static nlohmann::json probe(const std::string& path) {
        // -count_frames makes ffprobe decode the stream to fill nb_read_frames, which its JSON
        // gives as a string, hence the comparisons with "4" and "6".
        RunResult r =
            runProgram("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                   "stream=codec_name,width,height,pix_fmt,nb_read_frames,r_frame_rate",
                                   "-of", "json", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.json().at("streams").at(0);
    }

    // The frames ffmpeg decodes from each file, as raw bytes of the given pixel
    // format ("" keeps the decoder's own), all in one run.
    std::vector<std::vector<uint8_t>> decodedByFfmpeg(const std::vector<std::string>& paths,
                                                      const std::vector<std::string>& pixFmts) {
        // All inputs come first, then one output per input, so input i's video lands in
        // decoded<i>.raw.
        std::vector<std::string> args;
        for (const std::string& path : paths) args.insert(args.end(), {"-i", path});
        for (size_t i = 0; i < paths.size(); ++i) {
            // Passthrough timing writes each decoded frame once, neither duplicated nor dropped,
            // so each output's size is an exact multiple of the frame size.
            args.insert(args.end(),
                        {"-map", std::to_string(i) + ":v", "-fps_mode", "passthrough", "-f", "rawvideo"});
            if (!pixFmts[i].empty()) args.insert(args.end(), {"-pix_fmt", pixFmts[i]});
            args.push_back(dir.file("decoded" + std::to_string(i) + ".raw"));
        }
        RunResult r = ffmpeg(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::vector<uint8_t>> out;
        for (size_t i = 0; i < paths.size(); ++i)
            out.push_back(readFileBytes(dir.file("decoded" + std::to_string(i) + ".raw")));
        return out;
    }

    // Shared by every test of the suite, from SetUpTestSuite to TearDownTestSuite.
    static TempDir* peers;
    TempDir dir;
    ChoosingPrompts prompts;
    ProcessStateGuard guard;
};

TempDir* AviTest::peers = nullptr;

// Mean absolute difference per byte over rowBytes, so in a colour frame each channel counts as one
// sample; both images must have the same size and layout.
double meanDifference(const CZRimage& a, const CZRimage& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.rowBytes; ++x) sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
    return sum / (double(a.rowBytes) * a.height);
}
} // namespace

TEST_F(AviTest, LosslessAvisFromFfmpegReadExactlyInAnyOrder) {
    // A fixed seed gives the same shuffled order in every run.
    std::mt19937 random(3);
    for (const PeerAvi& c : peerAvis()) {
        // Only the 30-per-second inputs; ntsc.avi has its own rate test.
        if (std::string(c.input) != "grey" && std::string(c.input) != "colour") continue;
        if (std::string(c.name) == "mjpeg.avi") continue; // lossy
        SCOPED_TRACE(c.name);
        std::string path = peerAvi(c.name);
        CZRMovie movie;
        ASSERT_TRUE(movie.open(path)) << movie.errorText();
        EXPECT_EQ(movie.mode, MovieMode::Avi);
        EXPECT_EQ(movie.count, Frames);
        EXPECT_EQ(movie.rate, 30);
        EXPECT_EQ(movie.scale, 1);
        EXPECT_FALSE(movie.loop);
        EXPECT_EQ(movie.currentImage().colourSet, c.colourSet);
        // Every frame in order, then all of them shuffled, then backward steps, a repeat of frame
        // 0 and a jump forward, so readers of the H.264 files, with key frames every few frames,
        // must seek back as well as forward.
        std::vector<int> order(Frames);
        std::iota(order.begin(), order.end(), 0);
        std::vector<int> shuffled = order;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        order.insert(order.end(), shuffled.begin(), shuffled.end());
        order.insert(order.end(), {11, 10, 9, 0, 0, 5});
        for (int i : order) {
            const CZRimage& frame = *movie.selectImage(i);
            ASSERT_TRUE(showsFrame(frame, i)) << "frame " << i;
            EXPECT_EQ(frame.frameNumber, 2 * i);
        }
    }
    // Only h264-grey.avi carries audio, so this log line shows its audio stream was passed over.
    EXPECT_NE(readFileText(dir.file("orvalis.log")).find("skipping non-video stream\n"), std::string::npos);
}

TEST_F(AviTest, MjpegReadsClosely) {
    // (ffmpeg's MJPEG encoder writes colour only.)
    std::string path = peerAvi("mjpeg.avi");
    CZRMovie movie;
    ASSERT_TRUE(movie.open(path)) << movie.errorText();
    EXPECT_EQ(movie.currentImage().colourSet, ColourSet::Colour);
    // Frames are taken out of order and must differ by under 6 grey levels per byte on average;
    // the exact reads above skip this lossy file.
    for (int i : {7, 2, 3})
        EXPECT_LT(meanDifference(*movie.selectImage(i), *makeFrame(W, H, ColourSet::Colour, i)), 6) << i;
}

TEST_F(AviTest, RateAndScaleComeFromTheStream) {
    CZRMovie movie;
    ASSERT_TRUE(movie.open(peerAvi("ntsc.avi")));
    // The rate and scale are kept as the stream states them rather than reduced to one number.
    EXPECT_EQ(movie.rate, 30000);
    EXPECT_EQ(movie.scale, 1001);
}

TEST_F(AviTest, ZeroScaleIsRefused) {
    std::string path = peerAvi("raw-grey.avi");
    std::vector<uint8_t> bytes = readFileBytes(path);
    // std::end("strh") - 1 leaves out the literal's closing zero byte, so only the four letters
    // are searched; the first match is the header of the video stream, the file's only stream.
    auto strh = std::search(bytes.begin(), bytes.end(), std::begin("strh"), std::end("strh") - 1);
    ASSERT_NE(strh, bytes.end());
    // dwScale sits 28 bytes into the header (after its size, type, handler, flags, priority, language,
    // frames).
    size_t scale = size_t(strh - bytes.begin()) + 8 + 20;
    // Four zero bytes make dwScale 0, which puts the frame rate over zero; open must refuse the
    // file, keep no frames and give a reason.
    std::fill(bytes.begin() + std::ptrdiff_t(scale), bytes.begin() + std::ptrdiff_t(scale) + 4, 0);
    writeFileBytes(path, bytes);
    CZRMovie movie;
    EXPECT_FALSE(movie.open(path));
    EXPECT_EQ(movie.count, 0);
    EXPECT_FALSE(movie.errorText().empty());
}

TEST_F(AviTest, FilesWithoutAnIndexAreCounted) {
    std::string path = peerAvi("gop4.avi");
    std::vector<uint8_t> bytes = readFileBytes(path);
    auto idx1 = std::search(bytes.begin(), bytes.end(), std::begin("idx1"), std::end("idx1") - 1);
    ASSERT_NE(idx1, bytes.end());
    // The same search drops the index chunk and everything after it.
    bytes.erase(idx1, bytes.end());
    // The RIFF size at byte 4 counts what follows the 8-byte RIFF header, so it is rewritten to
    // match the shortened file.
    putLe32(bytes.data() + 4, uint32_t(bytes.size() - 8));
    writeFileBytes(path, bytes);
    AviReader reader;
    std::string why;
    ASSERT_TRUE(reader.open(path, why)) << why;
    // Without idx1 the reader must still count 12 frames and read them out of order across key
    // frames set every 4 frames.
    EXPECT_EQ(reader.info().frames, Frames);
    CZRimage frame;
    for (int i : {9, 2, 11, 0, 5, 6}) {
        ASSERT_TRUE(reader.readFrame(i, frame)) << i;
        EXPECT_TRUE(showsFrame(frame, i)) << i;
    }
}

TEST_F(AviTest, DamagedAndForeignFilesFailCleanly) {
    const std::vector<uint8_t> valid = readFileBytes(peerAvi("gop4.avi"));
    std::mt19937 random(5);
    const std::string path = dir.file("damaged.avi");
    // Either open fails with a reason, or it opens with at least one frame and every third frame,
    // counting back from the last, can be selected without a crash.
    auto tryOpen = [&](const std::vector<uint8_t>& bytes) {
        fs::remove(path);
        writeFileBytes(path, bytes);
        CZRMovie movie;
        if (!movie.open(path)) {
            EXPECT_FALSE(movie.errorText().empty());
            return;
        }
        EXPECT_GT(movie.count, 0);
        for (int i = movie.count - 1; i >= 0; i -= 3) movie.selectImage(i);
    };
    // Lengths 0 and 11 end before the 12-byte RIFF header is complete; the others cut the file at
    // growing lengths up to 20 bytes short of its end.
    for (size_t length : {size_t(0), size_t(11), size_t(200), valid.size() / 3, valid.size() - 20}) {
        SCOPED_TRACE(length);
        tryOpen(std::vector<uint8_t>(valid.begin(), valid.begin() + std::ptrdiff_t(length)));
    }
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bytes = valid;
        // Six random bytes within the first 400 are overwritten each round, and seed 5 repeats the
        // same damage in every run.
        for (int k = 0; k < 6; ++k) bytes[random() % std::min<size_t>(bytes.size(), 400)] = uint8_t(random());
        tryOpen(bytes);
    }
    // Not AVI at all, and not a file.
    std::vector<FramePtr> one;
    one.push_back(makeFrame(W, H, ColourSet::Grey, 0));
    // A file in the program's own movie format named .avi, and then a folder, must both be
    // refused.
    writeFileBytes(dir.file("movie.avi"), movieBytes(Layout::Current, one, 1, 1));
    CZRMovie movie;
    EXPECT_FALSE(movie.open(dir.file("movie.avi")));
    EXPECT_FALSE(movie.open(dir.path().string()));
    // The failed opens are recorded in the log.
    EXPECT_NE(readFileText(dir.file("orvalis.log")).find("failed AVI file open."), std::string::npos);
}

TEST_F(AviTest, ExportPlacesFramesAtTheirOffsetsForOtherTools) {
    std::vector<std::string> paths;
    for (int colourSet : {ColourSet::Grey, ColourSet::Colour}) {
        SCOPED_TRACE(colourSet);
        CZRMovie movie;
        FakeAcquisition acquisition;
        acquisition.colour = colourSet;
        ScopedAcquisition installed(acquisition);
        // Records 10 frames of 60 × 46 with an empty file name, from the fake camera installed
        // above.
        ASSERT_TRUE(movie.Record(10, "", 0, 0, 0, 60, 46, false));
        for (int i = 0; i < 10; ++i) movie.addImage(makeFrame(60, 46, colourSet, i).get(), 0, true);
        movie.stopRecording();
        movie.setOffsets(3, -2, 3, 4); // frame 3 lies 3 right and 2 up
        std::string result;
        paths.push_back(dir.file(colourSet == ColourSet::Grey ? "export-grey.avi" : "export-colour.avi"));
        ASSERT_TRUE(movie.saveAVI(paths.back(), result, 25, 3, 0, -1, false)) << result;
        EXPECT_EQ(result, "saveAVI::ok");
        CZRMovie reread;
        ASSERT_TRUE(reread.open(paths.back()));
        EXPECT_EQ(reread.currentImage().colourSet, colourSet);
        // Four frames come back, in the recorded colour set.
        EXPECT_EQ(reread.count, 4);
    }
    // Canvas: 60 + 3 wide rounded up to 64, 46 + 2 high; frames 0, 3, 6, 9;
    // a grey canvas as 8 bits with a grey palette.
    nlohmann::json info = probe(paths[0]);
    EXPECT_EQ(info["codec_name"], "rawvideo");
    EXPECT_EQ(info["width"], 64);
    EXPECT_EQ(info["height"], 48);
    EXPECT_EQ(info["nb_read_frames"], "4");
    EXPECT_EQ(info["r_frame_rate"], "25/1");
    EXPECT_EQ(info["pix_fmt"], "pal8");
    // Decoded to 24 bits (ffmpeg's own palette-to-grey conversion rounds); a
    // grey pixel is its three equal bytes.
    const auto decoded = decodedByFfmpeg(paths, {"bgr24", "bgr24"});
    for (int colourSet : {ColourSet::Grey, ColourSet::Colour}) {
        SCOPED_TRACE(colourSet);
        // The decoded outputs are indexed by the colour set's value, which matches the order of
        // paths only while Grey is 0 and Colour is 1.
        const std::vector<uint8_t>& bytes = decoded[size_t(colourSet)];
        ASSERT_EQ(bytes.size(), size_t(4 * 64 * 48 * 3));
        const int numbers[] = {0, 3, 6, 9};
        for (int k = 0; k < 4; ++k) {
            FramePtr frame = makeFrame(60, 46, colourSet, numbers[k]);
            // Frame 3 lies 2 up, so its top is the canvas top and it starts 3 right; every other
            // frame sits 2 rows down at x 0.
            const int x = numbers[k] == 3 ? 3 : 0, y = numbers[k] == 3 ? 0 : 2; // min y is -2
            for (int r : {0, 17, 45}) {
                // Row y + r and column x of frame k in a 64 × 48 canvas of 3 bytes per pixel.
                const uint8_t* row = bytes.data() + (size_t(k) * 48 + size_t(y + r)) * 64 * 3 + size_t(x) * 3;
                std::vector<uint8_t> expected;
                // A grey byte becomes three equal bytes in bgr24, while colour rows already hold 3
                // bytes per pixel, so both give 180 bytes per 60-wide row.
                for (int b = 0; b < frame->rowBytes; ++b)
                    for (int c = 0; c < (colourSet == ColourSet::Grey ? 3 : 1); ++c)
                        expected.push_back(frame->row(r)[b]);
                EXPECT_EQ(std::vector<uint8_t>(row, row + 60 * 3), expected)
                    << "frame " << numbers[k] << " row " << r;
            }
        }
    }
}

TEST_F(AviTest, ExportRangesAndChosenEncoders) {
    CZRMovie movie;
    ASSERT_TRUE(movie.Record(4, "", 0, 0, 0, 64, 48, false));
    for (int i = 0; i < 4; ++i) movie.addImage(makeFrame(64, 48, ColourSet::Grey, i).get(), 0, true);
    movie.stopRecording();
    std::string result;
    // With four recorded frames these settings leave nothing to write, and the result names the
    // reason.
    EXPECT_FALSE(movie.saveAVI(dir.file("none.avi"), result, 25, 5, 0, -1, false));
    EXPECT_EQ(result, "saveAVI::failed:n<1");
    // A 0 in that position also fails.
    EXPECT_FALSE(movie.saveAVI(dir.file("none.avi"), result, 25, 0, 0, -1, false));
    // A folder as the target fails when the file is opened.
    EXPECT_FALSE(movie.saveAVI(dir.path().string(), result, 25, 1, 0, -1, false));
    EXPECT_EQ(result, "saveAVI::failed AVI file open");

    // Each pass picks an encoder by a word in its button text and checks that three encoders were
    // offered.
    for (const char* wanted : {"FFV1", "x264", "Uncompressed"}) {
        SCOPED_TRACE(wanted);
        prompts.wanted = wanted;
        const std::string path = dir.file(std::string("chosen-") + wanted + ".avi");
        // This export asks for an encoder and writes two frames, the second being frame 2.
        ASSERT_TRUE(movie.saveAVI(path, result, 25, 1, 1, 3, true)) << result;
        // Choosing uncompressed output adds a note before ok.
        EXPECT_EQ(result,
                  std::string(wanted) == "Uncompressed" ? "saveAVI::not compressing.ok" : "saveAVI::ok");
        EXPECT_EQ(prompts.offered.size(), 3u);
        CZRMovie reread;
        ASSERT_TRUE(reread.open(path)) << reread.errorText();
        EXPECT_EQ(reread.count, 2);
        EXPECT_EQ(reread.currentImage().colourSet, ColourSet::Grey);
        EXPECT_TRUE(showsFrame(*reread.selectImage(1), 2));
    }
}

TEST_F(AviTest, RecordingIntoAviIsLossless) {
    std::vector<std::string> paths;
    for (int colourSet : {ColourSet::Grey, ColourSet::Colour}) {
        SCOPED_TRACE(colourSet);
        FakeAcquisition acquisition;
        acquisition.colour = colourSet;
        // 30000/1001 per second is read back below as a rate of 29970.
        acquisition.fps = 30000.0 / 1001;
        ScopedAcquisition installed(acquisition);
        CZRMovie movie;
        movie.dropWhenBehind = false; // frames come faster than any camera's
        paths.push_back(dir.file(colourSet == ColourSet::Grey ? "rec-grey.avi" : "rec-colour.avi"));
        ASSERT_TRUE(movie.Record(6, paths.back(), 0, 0, 0, W, H, true)) << movie.errorText();
        // Recording to an AVI path puts the movie in RecordingAvi mode.
        EXPECT_EQ(movie.mode, MovieMode::RecordingAvi);
        for (int i = 0; i < 6; ++i) movie.addImage(makeFrame(W, H, colourSet, i).get(), 0, true);
        movie.stopRecordingFed();
        EXPECT_EQ(movie.droppedFrames(), 0);
        // The frames wait in a movie file beside the AVI until they are encoded.
        ASSERT_TRUE(movie.encodePending());
        const std::string unencoded = movie.fileName;
        // The waiting file takes the AVI's name with .avi replaced by -unencoded.mve.
        EXPECT_EQ(unencoded, paths.back().substr(0, paths.back().size() - 4) + "-unencoded.mve");
        // Frames can already be selected from the waiting file before encoding.
        EXPECT_TRUE(showsFrame(*movie.selectImage(5), 5));
        AviRecordingEncodeRun encode(movie);
        // Encoding to the end removes the waiting file and reopens the movie as the AVI.
        ASSERT_TRUE(encode.runAll()) << encode.error();
        EXPECT_FALSE(std::filesystem::exists(unencoded));
        ASSERT_EQ(movie.mode, MovieMode::Avi) << movie.errorText();
        EXPECT_EQ(movie.count, 6);
        EXPECT_EQ(movie.rate, 29970);
        for (int i : {5, 0, 3}) EXPECT_TRUE(showsFrame(*movie.selectImage(i), i)) << i;
    }
    nlohmann::json info = probe(paths[0]);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["nb_read_frames"], "6");
    // ffmpeg decodes the same pixels: the grey stream's luma plane as it is
    // (a conversion to grey would rescale it), the colour stream as 24 bits.
    const auto decoded = decodedByFfmpeg(paths, {"", "bgr24"});
    // The grey stream decodes in its own 4:2:0 layout, a W × H luma plane plus two quarter-size
    // chroma planes per frame; only the luma plane is compared.
    const size_t greyFrame = size_t(W * H + 2 * (W / 2) * (H / 2));
    ASSERT_EQ(decoded[0].size(), 6 * greyFrame);
    ASSERT_EQ(decoded[1].size(), size_t(6 * W * H * 3));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(0, std::memcmp(decoded[0].data() + size_t(i) * greyFrame,
                                 makeFrame(W, H, ColourSet::Grey, i)->data, size_t(W * H)))
            << i;
        EXPECT_EQ(0, std::memcmp(decoded[1].data() + size_t(i) * W * H * 3,
                                 makeFrame(W, H, ColourSet::Colour, i)->data, size_t(W * H * 3)))
            << i;
    }
}

TEST_F(AviTest, AnAviThatCannotBeWrittenLeavesTheRecordingInItsMovieFile) {
    FakeAcquisition acquisition;
    acquisition.colour = ColourSet::Grey;
    ScopedAcquisition installed(acquisition);
    // Unwritable puts a folder where the AVI should go; Cancelled stops the encoding after one
    // step.
    enum class Fault { Unwritable, Cancelled };
    for (Fault fault : {Fault::Unwritable, Fault::Cancelled}) {
        SCOPED_TRACE(int(fault));
        const std::string avi = dir.file(fault == Fault::Unwritable ? "blocked.avi" : "cancelled.avi");
        CZRMovie movie;
        movie.dropWhenBehind = false;
        ASSERT_TRUE(movie.Record(4, avi, 0, 0, 0, W, H, true)) << movie.errorText();
        for (int i = 0; i < 4; ++i) movie.addImage(makeFrame(W, H, ColourSet::Grey, i).get(), 0, true);
        movie.stopRecordingFed();
        const std::string unencoded = movie.fileName;
        // The folder is made after recording, so only the encoding meets it.
        if (fault == Fault::Unwritable) std::filesystem::create_directory(avi); // in the AVI's way
        bool reported = false;
        // The callback counts only a failure whose text names the waiting .mve file.
        AviRecordingEncodeRun encode(movie, [&](bool ok, const std::string& error) {
            reported = !ok && error.find(unencoded) != std::string::npos;
        });
        // start may already fail for Unwritable; the steps run only when cancelling a run that
        // started.
        if (encode.start() && fault == Fault::Cancelled) {
            encode.step();
            encode.cancel();
            encode.step();
        }
        // After a failed or cancelled encoding the movie is back in File mode on the waiting .mve,
        // with nothing left pending.
        EXPECT_FALSE(encode.finish());
        EXPECT_TRUE(reported);
        EXPECT_FALSE(movie.encodePending());
        EXPECT_EQ(movie.mode, MovieMode::File);
        EXPECT_EQ(movie.fileName, unencoded);
        // Every frame is still there; a half-written AVI is not, a folder in the way is left alone.
        ASSERT_EQ(movie.count, 4);
        EXPECT_TRUE(showsFrame(*movie.selectImage(3), 3));
        EXPECT_EQ(std::filesystem::is_directory(avi), fault == Fault::Unwritable);
        EXPECT_EQ(std::filesystem::exists(avi), fault == Fault::Unwritable);
    }
}

TEST_F(AviTest, ProcessingIntoAviWhenCompressing) {
    // With compressoutput set to 1, processing writes its result as an AVI.
    settings().setInt("Dynamic settings", "compressoutput", 1);
    std::vector<FramePtr> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(makeFrame(W, H, ColourSet::Grey, i));
    writeFileBytes(dir.file("p.mve"), movieBytes(Layout::Current, frames, 3, 3));
    CZRMovie movie;
    ASSERT_TRUE(movie.open(dir.file("p.mve")));
    // Frame 1's header in the AVI must carry the x offset of 2 given here.
    movie.setOffsets(2, 4, 1, 2);
    movie.selectImage(0);
    ASSERT_TRUE(movie.openprocessing(true));
    // Steps through every frame until nextImage returns 0.
    while (movie.nextImage(-1) != 0) {
    }
    ASSERT_TRUE(movie.closeprocessing()) << movie.errorText();
    // The output name is the input's base name with A and .avi appended.
    EXPECT_EQ(movie.fileName, dir.file("pA.avi"));
    EXPECT_EQ(movie.mode, MovieMode::Avi);
    // The processed movie is no longer linked to its input.
    EXPECT_FALSE(movie.linked);
    EXPECT_EQ(movie.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsFrame(*movie.selectImage(i), i));
    EXPECT_EQ(movie.frameHeader(1).x, 2);
}
