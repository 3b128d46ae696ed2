// Video document: the frame-wide commands, each made as a step run over the
// selected range.

#include "core/analysis/document/DustMask.h"
#include "core/analysis/filters/GreyBin.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/FrameOps.h"
#include "core/dynamic/VideoRuns.h"

// Returns null when there are no frames. Grey conversion goes to its own run, which writes a new
// movie, and Bin is refused with a message. Any other command becomes an in-place run that calls
// applyFilter on each frame of the range. The lambda captures command and parameters by copy, so
// the run keeps them after this call returns. filterIgnoresRoi decides whether each step gets the
// ROI or an empty rectangle.
std::unique_ptr<MovieRun> CDidoRedDoc::filterRun(FilterCommand command, const FilterParameters& parameters) {
    if (!hasFrames()) return nullptr;
    if (command == FilterCommand::ConvertToGrey) return convertToGreyRun();
    // Binning changes the frames' geometry, and the offsets would lose their meaning.
    if (command == FilterCommand::Bin) {
        prompts().message("This command works on single images only.");
        return nullptr;
    }
    return std::make_unique<FrameProcessRun>(
        *this, filterHistoryText(command, parameters),
        [command, parameters](CZRimage& frame, const ImageRect& roi) {
            applyFilter(frame, roi, command, parameters);
        },
        filterIgnoresRoi(command));
}

// Both write a new movie: a movie file holds frames of one kind.
std::unique_ptr<MovieRun> CDidoRedDoc::colourPlanesRun() {
    if (!hasFrames()) return nullptr;
    // Only frames of the Bayer colour set are taken; any other kind gets the message and no run.
    if (movie->currentImage().colourSet != ColourSet::Bayer) {
        prompts().message(VideoDocText::NoColourPlanes);
        return nullptr;
    }
    // Opens a new movie of the Colour set; each step passes the frame and the run's output image
    // to the lambda.
    return std::make_unique<FrameConvertRun>(
        *this, "Colour Planes to RGB", ColourSet::Colour,
        [](const CZRimage& frame, CZRimage& out) { out.copyPixels(frame); });
}

std::unique_ptr<MovieRun> CDidoRedDoc::convertToGreyRun() {
    if (!hasFrames()) return nullptr;
    if (movie->currentImage().colourSet != ColourSet::Bayer) {
        prompts().message(VideoDocText::NoColourPlanes);
        return nullptr;
    }
    // The output is first filled from the frame with copyFrom and then changed in place by
    // ConvertToGrey; the new movie holds Grey frames.
    return std::make_unique<FrameConvertRun>(*this, "Convert to grey", ColourSet::Grey,
                                             [](const CZRimage& frame, CZRimage& out) {
                                                 out.copyFrom(frame);
                                                 ConvertToGrey(out);
                                             });
}

std::unique_ptr<MovieRun> CDidoRedDoc::removeDustRun() {
    // Without an ROI there is no run. A frame whose ROI rectangle comes out empty is skipped, so
    // fillFromBorder never gets an empty rectangle.
    if (!hasFrames() || !hasRoi()) return nullptr;
    return std::make_unique<FrameProcessRun>(*this, ImageDocText::RemoveDust,
                                             [](CZRimage& frame, const ImageRect& roi) {
                                                 if (!roi.isEmpty()) fillFromBorder(frame, roi);
                                             });
}

std::unique_ptr<MovieRun> CDidoRedDoc::subtractImageRun(const std::string& picturePath) {
    if (!hasFrames()) return nullptr;
    // The picture is loaded once into shared ownership. The lambda holds a copy of the pointer, so
    // every frame of the run reads the same picture.
    auto picture = std::make_shared<CZRimage>();
    if (!picture->load(picturePath)) {
        prompts().message(ImageDocText::CouldNotLoadImage, UserPrompts::Icon::Exclamation);
        return nullptr;
    }
    const CZRimage& frame = movie->currentImage();
    // The picture must match the shown frame in width, height and bytes per pixel. The message
    // names both, reporting 3 bytes per pixel as colour and any other count as grey, e.g. "800 x
    // 600 grey" against "800 x 600 colour".
    if (picture->width != frame.width || picture->height != frame.height ||
        picture->bytesPerPixel != frame.bytesPerPixel) {
        prompts().message("The picture " + picturePath + " is " + std::to_string(picture->width) + " x " +
                          std::to_string(picture->height) +
                          (picture->bytesPerPixel == 3 ? " colour" : " grey") + "; the frames are " +
                          std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                          (frame.bytesPerPixel == 3 ? " colour" : " grey") +
                          ". Only a picture of the frames' size and kind can be subtracted.");
        return nullptr;
    }
    return std::make_unique<FrameProcessRun>(*this, "subtracted " + picturePath,
                                             [picture](CZRimage& target, const ImageRect& roi) {
                                                 ImageRect r = roi;
                                                 // An empty ROI means the whole frame; otherwise the
                                                 // ROI is clipped to the frame, and a rectangle that
                                                 // clipping leaves empty is skipped.
                                                 if (roi.isEmpty())
                                                     r = {0, 0, target.width, target.height};
                                                 else
                                                     target.clipRect(r);
                                                 if (!r.isEmpty()) subtractPicture(target, *picture, r);
                                             });
}

std::unique_ptr<MovieRun> CDidoRedDoc::subtractTraceRun() {
    if (!hasFrames()) return nullptr;
    // Each frame of the range minus its next frame, so the run's start needs at least two frames.
    return std::make_unique<FramePairRun>(*this, FramePairRun::Kind::SubtractTrace);
}

std::unique_ptr<MovieRun> CDidoRedDoc::squareDifferencesRun(bool toCurrent) {
    if (!hasFrames()) return nullptr;
    // toCurrent compares every frame with a copy of the frame shown when the run starts; otherwise
    // each frame is compared with the next one.
    return std::make_unique<FramePairRun>(*this, toCurrent ? FramePairRun::Kind::SquareToCurrent
                                                           : FramePairRun::Kind::SquareToNext);
}

std::unique_ptr<MovieRun> CDidoRedDoc::deleteFramesRunUnasked(bool deleteSelected) {
    if (!hasFrames()) return nullptr;
    // deleteSelected true removes the range's frames; false keeps only them.
    return std::make_unique<DeleteFramesRun>(*this, deleteSelected);
}
