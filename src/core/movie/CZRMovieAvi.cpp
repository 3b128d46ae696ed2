// CZRMovie and AVI files: reading through AviReader, the export and the
// lossless processing output through AviWriter.

#include "core/movie/CZRMovie.h"

#include "core/movie/AviReader.h"
#include "core/movie/AviWriter.h"
#include "core/movie/MovieFileLayout.h"
#include "core/movie/MovieRuns.h"
#include "core/shell/Log.h"

// On a reader failure only loop and error change; the reader's reason becomes the message.
bool CZRMovie::openAVI(const std::string& name) {
    logPrintf("openAVI: %s", name.c_str());
    loop = 0;
    auto reader = std::make_unique<AviReader>();
    std::string why;
    if (!reader->open(name, why)) {
        error = why;
        return false;
    }
    const AviStreamInfo& info = reader->info();
    fileName = name;
    mode = MovieMode::Avi;
    // The reader is owned by aviIn before sizeMovie runs, so closeAVI can release it when sizing
    // fails.
    aviIn = std::move(reader);
    int change = 0;
    if (!sizeMovie(info.frames, info.width, info.height, info.grey ? ColourSet::Grey : ColourSet::Colour,
                   change)) {
        error = "Not enough memory for the " + std::to_string(info.frames) + " frames of \"" + name + "\".";
        closeAVI();
        mode = MovieMode::Closed;
        return false;
    }
    rate = info.rate;
    scale = info.scale;
    // An AVI has no per-frame records, and every frame sizeMovie allocated counts as present.
    current = oldest = 0;
    perFrameRecords = 0;
    filled = 0;
    count = allocated;
    // Frame 0 is read into the template image so the view shows the movie's first picture right
    // after opening.
    aviIn->readFrame(0, templateImage);
    viewTemplate();
    return true;
}

void CZRMovie::closeAVI() {
    logPrintf("closeavi\n");
    aviIn.reset();
    logPrintf("closeAVI done\n");
}

bool CZRMovie::aviwriteopen(const std::string& name) {
    return openAviOutput(name, templateImage);
}

bool CZRMovie::openAviOutput(const std::string& name, const CZRimage& format) {
    logPrintf("aviwriteopen %s ", name.c_str());
    // x264 as the original recorder used; FFV1 when this FFmpeg lacks it.
    const AviCodec codec = AviWriter::available(AviCodec::X264) ? AviCodec::X264 : AviCodec::Ffv1;
    // Reached only when FFV1 is missing as well, since x264 is chosen only when available.
    if (!AviWriter::available(codec)) {
        logPrintf("failed to open AVI compressor\n");
        error = "FFmpeg has no lossless video encoder.";
        return false;
    }
    // Grey stays grey; a Bayer mosaic goes out demosaiced.
    const bool grey = format.colourSet == ColourSet::Grey;
    auto writer = std::make_unique<AviWriter>();
    std::string why;
    // A rate or scale that is not positive falls back to 30 and 1, so a movie with rate 0 is
    // written at 30 frames per second.
    if (!writer->open(name, codec, format.width, format.height, grey, rate > 0 ? rate : 30,
                      scale > 0 ? scale : 1, why)) {
        logPrintf("failed AVI file %s open ", name.c_str());
        error = "Cannot write the AVI file \"" + name + "\": " + why + ".";
        return false;
    }
    // aviOut is set only after a successful open, so writeAviFrame refuses frames until then.
    aviOut = std::move(writer);
    aviOutName = name;
    return true;
}

namespace {
// A Bayer frame goes out as the colour picture it shows.
bool writeDemosaiced(AviWriter& writer, const CZRimage& mosaic, std::string& why) {
    // A colour image of the mosaic's size and frame number takes the mosaic's pixels through
    // copyPixels before it is written.
    CZRimage colour(mosaic.width, mosaic.height, mosaic.frameNumber, FieldMode::Frame, ColourSet::Colour);
    colour.copyPixels(mosaic);
    return writer.write(colour, why);
}
} // namespace

bool CZRMovie::writeAviFrame(const CZRimage& image) {
    if (!aviOut) return false;
    std::string why;
    bool ok = image.colourSet == ColourSet::Bayer ? writeDemosaiced(*aviOut, image, why)
                                                  : aviOut->write(image, why);
    // error is overwritten only on failure; a successful write keeps the previous message.
    if (!ok) error = why;
    return ok;
}

bool CZRMovie::closeAviOutput() {
    // Having no AVI output open counts as a successful close.
    if (!aviOut) return true;
    bool ok = true;
    std::string why;
    if (!aviOut->finish(why) && ok) {
        ok = false;
        error = "Writing \"" + aviOutName + "\" failed (" + why + ").";
    }
    // The writer is released whether or not finishing succeeded, so a failed close leaves no
    // output open.
    aviOut.reset();
    aviOutName.clear();
    return ok;
}

bool CZRMovie::saveAVI(const std::string& name, std::string& result, int rate, int step, int first, int last,
                       bool choose) {
    // The export is always uncompressed; result takes the run's text on success and on failure
    // alike.
    AviExportRun run(*this, name, rate, step, first, last, AviCodec::Uncompressed, choose);
    bool ok = run.runAll();
    result = run.result();
    return ok;
}
