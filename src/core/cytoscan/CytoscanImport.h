#pragma once
// Cytoscan recordings: a text header in the XML-like tag syntax and beside it
// a ".raw" file of 10-bit frames. The import flattens the header, reads the
// frames into a movie and says what the video document takes from it: 30 frames
// per second, the title "raw ops" and, with a magnification, a calibration.

#include "core/movie/RawImport.h"

#include <string>

class CDidoRedDoc;
class CZRMovie;

inline constexpr double CytoscanFps = 30.0;
inline constexpr const char* CytoscanTitle = "raw ops";
inline constexpr const char* CytoscanMagName = "cytoscan";

struct CytoscanImport {
    RawImportHeader header; // the header's values, or the defaults it leaves
    int frames = 0;         // frames read into the movie
    int width = 0;
    int height = 0;
    // The header's "MAGNIFICATION" as user units per pixel along x and y;
    // without one (or with 0) the video stays uncalibrated.
    bool calibrated = false;
    double xScale = 1.0;
    double yScale = 1.0;
    std::string error; // a sentence for the user when the import failed or is incomplete
};

// The file-dialog filter of the header extension ("hdr" gives "cytoscan files (*.hdr)|*.hdr||").
std::string cytoscanFilter(const std::string& headerExtension);

// Reads the header and its raw frames into `movie`. Sizes are checked before
// anything is allocated: a width or height below 1, a frame larger than the
// raw file, or more frames than memory can hold are refused. A raw file that
// holds fewer frames than the header says gives those frames and false.
bool importCytoscan(const std::string& headerPath, CZRMovie& movie, CytoscanImport& out);

// The same into a video document through its raw import, which sets the 30
// frames per second, the title and the calibration. Every failure is also told
// through the document's prompts; a short raw file leaves the frames it holds
// in the document.
bool importCytoscan(const std::string& headerPath, CDidoRedDoc& doc, CytoscanImport& out);
