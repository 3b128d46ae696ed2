// CZRMovie and its movie files: opening, saving (copy, rename or rewrite) and
// the processing output through which every frame-changing operation writes.

#include "core/movie/CZRMovie.h"
#include "core/movie/FrameQueue.h"

#include "core/movie/MovieFileLayout.h"
#include "core/movie/MovieRuns.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The extension keeps its dot and is lowercased, so "Clip.AVI" gives ".avi"; a name without one
// gives an empty string.
std::string lowerExtension(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string withExtension(const std::string& name, const char* ext) {
    // replace_extension swaps or appends, so "runA" and "runA.avi" both become "runA.mve" when
    // ".mve" is asked.
    return fs::path(name).replace_extension(ext).string();
}

bool compressOutput() {
    // An absent setting reads as 0, so temporaries default to uncompressed .mve output.
    return settings().getInt("Dynamic settings", "compressoutput", 0) != 0;
}

constexpr const char* OutputFailure = "Could not open processing output file.";
} // namespace

// ---- opening ---------------------------------------------------------------

bool CZRMovie::open(const std::string& name) {
    // The previous movie is released first so nothing of it survives into the new one.
    release();
    fileName = name;
    return doOpen();
}

bool CZRMovie::doOpen() {
    logPrintf("movie::doOpen:%s\n", fileName.c_str());
    error.clear();
    bool ok;
    // The extension alone decides the reader: ".avi" goes through openAVI, anything else is parsed
    // as a movie file.
    if (lowerExtension(fileName) == ".avi") {
        ok = openAVI(fileName);
    } else if (!file.openRead(fileName)) {
        error = "Cannot open the movie file \"" + fileName + "\": " + file.errorText() + ".";
        ok = false;
    } else {
        mode = MovieMode::File;
        ok = openParsed();
        // Set after openParsed, so a movie file always opens at rate 1 and scale 1.
        rate = 1;
        scale = 1;
    }
    if (!ok) logPrintf("movie::doOpen failed: %s\n", error.c_str());
    // linked and modified are reset even on failure; only tempStem waits for success.
    linked = 1;
    modified = 0;
    if (ok) tempStem = fs::path(fileName).stem().string();
    return ok;
}

bool CZRMovie::openParsed() {
    MovieLayout layout;
    std::string why;
    // Cleared before parsing so a failed read leaves no records or offsets from the last movie.
    current = oldest = 0;
    perFrameRecords = 0;
    filled = 0;
    if (!readMovieLayout(file, layout, why)) {
        error = "\"" + fileName + "\" is not a readable movie file: " + why + ".";
        file.close();
        mode = MovieMode::Closed;
        count = allocated = 0;
        return false;
    }
    int change = 0;
    if (!sizeMovie(layout.count, layout.first.width, layout.first.height, layout.first.colourSet, change)) {
        error = "The movie file \"" + fileName + "\" needs more memory than there is.";
        file.close();
        mode = MovieMode::Closed;
        count = allocated = 0;
        return false;
    }
    // count takes what sizeMovie allocated rather than the layout's count.
    count = allocated;
    oldest = layout.oldest;
    filled = layout.filled;
    perFrameRecords = layout.perFrameRecords;
    dataOffset = layout.dataOffset;
    frameStride = layout.frameStride;
    templateImage.frameNumber = layout.first.frameNumber;
    templateImage.fieldMode = layout.first.fieldMode;
    templateImage.xOrigin = layout.first.xOrigin;
    templateImage.yOrigin = layout.first.yOrigin;
    // With per-frame records, frame 0's rows lie after its header; a failed read is only logged
    // and the template keeps its old pixels.
    if (!file.readRows(dataOffset + (perFrameRecords ? layout.first.headerSize : 0), templateImage))
        logPrintf("movie: cannot read frame 0 of %s\n", fileName.c_str());
    viewTemplate();
    // A file that parses but holds no frames opens as a failure.
    return count > 0;
}

// ---- saving ----------------------------------------------------------------

bool CZRMovie::save(const std::string& name, int first, int last) {
    // Out-of-range bounds widen to the whole movie: first -1 and last 500 with 200 frames save
    // frames 0 to 200.
    if (first < 0 || first >= count) first = 0;
    if (last < 0 || last > count) last = count;
    const int previous = current;
    bool ok = false;
    // A memory movie or a partial range can only be saved by rewriting frames through
    // MovieSaveRun.
    if (mode == MovieMode::Memory || first != 0 || last != count) {
        ok = dosave(name, first, last);
    } else if (name == fileName) {
        // Saving a movie onto its own name is refused.
        ok = false;
    } else if (lowerExtension(name) != lowerExtension(fileName)) {
        ok = dosave(name, first, last);
    } else if (linked && (mode == MovieMode::File || mode == MovieMode::Avi)) {
        const std::string source = fileName;
        close();
        logPrintf("czrmovie::save copy %s to %s\n", source.c_str(), name.c_str());
        std::string why;
        ok = copyMovieFile(source, name, why);
        if (!ok) {
            logPrintf("czrmovie save %s to %s exception.\n", source.c_str(), name.c_str());
            error = "Cannot copy the movie to \"" + name + "\": " + why + ".";
        }
        fileName = ok ? name : source;
        doOpen();
    } else if (linked) {
        logPrintf("czrmovie didn't save %s to %s\n", fileName.c_str(), name.c_str());
        ok = false;
    } else {
        const std::string source = fileName;
        close();
        logPrintf("czrmovie::save rename %s to %s\n", source.c_str(), name.c_str());
        std::string why;
        ok = moveMovieFile(source, name, why);
        if (!ok) {
            logPrintf("czrmovie save %s to %s exception.\n", source.c_str(), name.c_str());
            error = "Cannot move the movie to \"" + name + "\": " + why + ".";
        }
        fileName = ok ? name : source;
        const uint8_t wasLinked = linked;
        doOpen();
        // doOpen sets linked to 1; after a failed move the file is still a temporary and must stay
        // unlinked.
        if (!ok) linked = wasLinked; // still the temporary it was
    }
    // The frame current before the save is selected again in the reopened movie.
    selectImage(previous);
    return ok;
}

bool CZRMovie::dosave(const std::string& name, int first, int last) {
    MovieSaveRun run(*this, name, first, last);
    return run.runAll();
}

// ---- processing output -----------------------------------------------------

std::string CZRMovie::temporaryName(std::string& why) const {
    std::error_code ec;
    // The tempdir setting is used only when it names an existing directory; otherwise the movie's
    // folder, or the system temporary folder when no movie is named.
    fs::path folder = settings().getString("directories", "tempdir", "");
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        folder = fileName.empty() ? fs::temp_directory_path(ec) : fs::path(fileName).parent_path();
    }
    // The remembered stem wins, so successive temporaries of one movie keep the name the user
    // opened.
    const std::string stem = !tempStem.empty()  ? tempStem
                             : fileName.empty() ? std::string("movie")
                                                : fs::path(fileName).stem().string();
    const char* ext = compressOutput() ? ".avi" : ".mve";
    // Tries stem plus A to Z, then a to z: for stem "clip" the first free of clipA.mve to
    // clipz.mve; symlink_status makes a dangling link count as taken.
    for (const char* letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
        for (const char* c = letters; *c; ++c) {
            fs::path candidate = folder / (stem + *c + ext);
            if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate.string();
        }
    }
    why = "all 52 temporary names " + (folder / (stem + "A" + ext)).string() + " to " + stem + "z" + ext +
          " are in use";
    // An empty name tells the caller to fail, with the reason left in why.
    return {};
}

bool CZRMovie::openprocessing(bool inPlace, const std::string& outputName) {
    // Output takes the view's shape and may be written in place; openprocessingAs writes another
    // shape and never in place.
    return openProcessingOutput(inPlace, outputName, view);
}

bool CZRMovie::openprocessingAs(const CZRimage& format, const std::string& outputName) {
    return openProcessingOutput(false, outputName, format);
}

bool CZRMovie::openProcessingOutput(bool inPlace, const std::string& outputName, const CZRimage& format) {
    // Each run starts with no frames written, no headers collected and no failure or cancel.
    written = 0;
    processedHeaders.clear();
    processedIndices.clear();
    processFailed = false;
    processCancelled = false;
    currentWritten = false;
    error.clear();
    // Naming the movie's own file counts as no name, so it is handled like a temporary.
    processNameGiven = !outputName.empty() && outputName != fileName;
    // A named output is written as its extension asks (saving to "x.avi" must
    // not leave "x.mve" behind); temporaries follow the setting.
    const std::string asked = processNameGiven ? lowerExtension(outputName) : std::string();
    // "x.avi" compresses, "x.mve" does not, and "x.dat" or a temporary follows the compressoutput
    // setting.
    const bool compress = asked == ".avi" || (asked != ".mve" && compressOutput());
    std::string why;
    std::string name = processNameGiven ? outputName : temporaryName(why);
    // The log keeps the full reason while the user sees only the short message; output state is
    // cleared so processing() stays false.
    auto fail = [&](const std::string& reason) {
        logPrintf("movie::openprocessing failed\n");
        error = std::string(OutputFailure) + " " + reason;
        logPrintf("%s\n", error.c_str());
        userPrompts().message(OutputFailure);
        processFile.reset();
        processOut = nullptr;
        processName.clear();
        return false;
    };
    if (recording()) return fail("(the movie is being recorded)");
    if (name.empty()) return fail("(" + why + ")");
    // Kept because reopening the output resets the rate; closeprocessing restores them afterwards.
    savedRate = rate;
    savedScale = scale;

    // The output's kind follows the setting; its name carries the matching extension.
    const std::string output = withExtension(name, compress ? ".avi" : ".mve");
    std::error_code ec;
    // Overwriting the movie being read is refused; a missing output only sets ec, so equivalent is
    // false.
    if (!fileName.empty() && fs::equivalent(output, fileName, ec))
        return fail("(" + output + " is the movie itself)");
    // A compressed output sends every frame through writeAviFrame and uses no frame queue.
    if (compress) {
        processName = output;
        if (!openAviOutput(processName, format)) return fail("(" + error + ")");
        return true;
    }
    processName = output;
    processFrameBytes = movieFrameBytes(format);
    const bool sameShape = &format == &view;
    // In place needs a temporary file movie with no per-frame records, the view's own shape and no
    // name given, so frames keep their offsets.
    if (!linked && inPlace && sameShape && mode == MovieMode::File && !perFrameRecords && !processNameGiven) {
        // A temporary movie is overwritten where its frames lie.
        if (file.openReadWrite(fileName)) {
            processName = fileName;
            // processOut pointing at file is how later steps recognise in-place output.
            processOut = &file;
            startProcessWriter(file, dataOffset, frameStride);
            return true;
        }
        // When the read-write open fails, the movie is reopened for reading and the output goes to
        // a new file.
        file.openRead(fileName);
    }
    processFile = std::make_unique<MovieFd>();
    if (!processFile->create(processName))
        return fail("(" + processName + ": " + processFile->errorText() + ")");
    logPrintf("movie::openprocessing %s\n", processName.c_str());
    // A file without its prologue is removed so no unreadable movie is left.
    if (!writeMoviePrologue(*processFile, format)) {
        std::string reason = processFile->errorText();
        processFile.reset();
        std::remove(processName.c_str());
        return fail("(" + reason + ")");
    }
    processOut = processFile.get();
    // In a new file frame n starts at MovieDataOffset plus n times the frame size.
    startProcessWriter(*processFile, MovieDataOffset, processFrameBytes);
    return true;
}

// Frame `number` goes to `start` + number x `stride` of `out`: the frame's
// place in the movie itself, or its index in a new file.
void CZRMovie::startProcessWriter(MovieFd& out, int64_t start, int64_t stride) {
    // The consumer holds out by reference, so the file must outlive the writer; closeprocessing
    // resets the writer before the file.
    const int64_t bytes = processFrameBytes;
    processWriter = std::make_unique<FrameQueue>(
        // Three at least: one holds the frame being worked on, one the frame
        // written last (still shown), and one takes the next.
        size_t(bytes), std::max(3, FrameQueue::depthFor(size_t(bytes), size_t(16) << 20)),
        [&out, start, stride, bytes](const uint8_t* rows, int number, std::string& why) {
            if (out.writeAt(start + stride * number, rows, size_t(bytes))) return true;
            why = out.errorText();
            return false;
        });
}

int CZRMovie::processedFrameNumber() const {
    // In place the number is the frame's slot in the movie; in a new file it is the count written
    // so far.
    return processOut == &file ? imageIndex(current) : written;
}

bool CZRMovie::queueProcessedFrame(const CZRimage& frame, std::string& why) {
    // Waits for a free buffer; a negative index means the writer failed or is stopping.
    const int buffer = processWriter->acquire(true);
    if (buffer < 0) {
        // The writer is finished before its error is read, so written is trimmed to what reached
        // the file.
        finishProcessWriter();
        why = processWriter->error();
        return false;
    }
    uint8_t* to = processWriter->buffer(buffer);
    // Rows are packed at rowBytes, matching the processFrameBytes the consumer writes.
    for (int y = 0; y < frame.height; ++y, to += frame.rowBytes)
        std::memcpy(to, frame.row(y), size_t(frame.rowBytes));
    processWriter->submit(buffer, processedFrameNumber());
    return true;
}

// Waits for the frames still queued; after a failure only the frames before
// the one that failed count as written.
bool CZRMovie::finishProcessWriter() {
    if (!processWriter || processWriter->finish()) return true;
    // When frame 7 fails after 10 were queued, written becomes 7; in place nothing is trimmed
    // since frames overwrite their slots.
    if (processOut != &file) written = std::min(written, std::max(processWriter->failedNumber(), 0));
    return false;
}

bool CZRMovie::writeProcessedFrame(const CZRimage& frame) {
    // After a failure or cancel every further write is refused, so the frame count stays as
    // reported.
    if (processFailed) return false;
    bool ok;
    std::string why;
    if (aviOut) {
        ok = writeAviFrame(frame);
        // writeAviFrame reports its reason through error.
        why = error;
    } else if (processOut) {
        // The offset is needed only when frames are written directly, without a queue.
        const int64_t at = processOut == &file ? dataOffset + frameStride * imageIndex(current)
                                               : MovieDataOffset + processFrameBytes * written;
        // Offsets in a new file assume one frame size, so a frame of another size is rejected.
        if (processOut != &file && movieFrameBytes(frame) != processFrameBytes) {
            ok = false;
            why = "a frame of another size";
        } else if (&frame == &view && viewWriterBuffer >= 0) {
            processWriter->submit(viewWriterBuffer, processedFrameNumber()); // read into the writer's buffer
            viewWriterBuffer = -1;
            ok = true;
        } else if (processWriter) {
            ok = queueProcessedFrame(frame, why);
        } else {
            ok = processOut->writeRows(at, frame);
            why = processOut->errorText();
        }
    } else {
        return false;
    }
    if (!ok) {
        failProcessing(why);
        return false;
    }
    // Headers and source positions are kept so closeprocessing can store them once the output is
    // reopened.
    processedHeaders.push_back(
        {uint32_t(frame.frameNumber), frame.fieldMode, frame.xOrigin, frame.frameYOrigin()});
    processedIndices.push_back(current);
    ++written;
    currentWritten = true;
    return true;
}

bool CZRMovie::writeCurrentFrame() {
    if (!processing()) return false;
    // A frame already written by this step is not written twice.
    return currentWritten || writeProcessedFrame();
}

void CZRMovie::failProcessing(const std::string& why) {
    processFailed = true;
    error = "Writing \"" + processName + "\" failed (" + why + "). The " + std::to_string(written) +
            " frames written before are kept.";
    logPrintf("movie::processing %s\n", error.c_str());
}

void CZRMovie::cancelprocessing() {
    // Cancelling twice, or after a failure, keeps the first message.
    if (!processing() || processFailed) return;
    processFailed = processCancelled = true;
    error = "Cancelled: \"" + processName + "\" keeps the " + std::to_string(written) + " frames written.";
    logPrintf("movie::processing %s\n", error.c_str());
}

void CZRMovie::dropSupersededTemporary(const std::string& previous) {
    if (!previous.empty() && previous != fileName) std::remove(previous.c_str());
}

bool CZRMovie::closeprocessing() {
    if (!processing()) {
        // Without an output, a memory movie was changed in memory and is marked modified.
        if (mode == MovieMode::Memory) modified = 1;
        return true;
    }
    // A run that visited only the frame it started on has written nothing yet.
    if (written == 0 && count > 0 && !processFailed && !currentWritten) writeProcessedFrame();
    bool ok = !processFailed;
    const std::string previous = fileName;
    const bool previousTemporary = !linked;
    const std::string stem = tempStem;
    const bool given = processNameGiven;
    const bool inPlace = processOut == &file;
    // Moved out because close and doOpen below may reset the movie's own header records.
    const std::vector<FrameHeader> stored = std::move(processedHeaders);
    const std::vector<int> indices = std::move(processedIndices);
    processedHeaders.clear();
    processedIndices.clear();

    // The view leaves the writer's buffers before they are finished and released.
    moveViewOutOfWriter();
    if (!finishProcessWriter()) {
        if (!processFailed) failProcessing(processWriter->error());
        ok = false;
    }
    processWriter.reset();
    if (aviOut) {
        if (!closeAviOutput() && !processFailed) failProcessing(error);
        ok = !processFailed;
    } else if (inPlace) {
        processOut = nullptr; // the trailer stays as it was
    } else {
        // The file is cut to the frames written, then closed with a trailer: 100 frames end at
        // MovieDataOffset plus 100 frame sizes.
        const int64_t end = MovieDataOffset + processFrameBytes * written;
        if (!processFile->truncate(end) || !writeMovieTrailer(*processFile, end, written, 0)) {
            if (!processFailed) failProcessing(processFile->errorText());
            ok = false;
        }
        processFile.reset();
        processOut = nullptr;
    }
    // On success the output becomes the movie: the old one closes and the output file is opened in
    // its place.
    if (ok) {
        close();
        block.reset(); // a memory movie now lives in its file
        blockSize = 0;
        mode = MovieMode::Closed;
        fileName = processName;
        ok = doOpen();
    }
    processName.clear();
    if (!ok) {
        // The movie stays where it was; the output keeps what was written.
        if (inPlace) file.openRead(fileName);
        if (!processCancelled) userPrompts().message(error);
        return false;
    }
    rate = savedRate;
    scale = savedScale;
    for (size_t k = 0; k < stored.size(); ++k) {
        // In place every frame keeps its place; a new file holds the frames in order.
        size_t slot = inPlace ? size_t(imageIndex(indices[k])) : k;
        if (slot < headers.size()) headers[slot] = stored[k];
    }
    // A name the caller gave belongs to the user; a temporary may move on.
    linked = given ? 1 : 0;
    if (!given) tempStem = stem;
    // The old temporary is removed once its content lives in the new output.
    if (previousTemporary) dropSupersededTemporary(previous);
    return true;
}
