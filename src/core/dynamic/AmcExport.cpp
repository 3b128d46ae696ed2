/*
 * Writes a movie's frame offsets as text. amcExportOffsetsAsk asks for a path, adds ".txt" when it
 * has no extension and hands it to amcExportOffsets, which writes a header, then one line per
 * frame of the normalised range, reading a frame first when its header offsets are not yet known.
 */
#include "core/dynamic/AmcExport.h"

#include "core/movie/CZRMovie.h"
#include "core/shell/UserPrompts.h"

#include <cstdio>
#include <filesystem>
#include <memory>

std::string amcExportProposedName(const CZRMovie& movie) {
    return movie.fileName + "-offsets.txt";
}

bool amcExportOffsets(CZRMovie& movie, const std::string& path, int first, int last, double scaleX,
                      double scaleY) {
    movie.normaliseRange(first, last);
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // "wb" replaces any existing file; Closer closes it on every early return.
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    bool ok = std::fprintf(file.get(), "file=%s\n", movie.fileName.c_str()) >= 0 &&
              std::fputs("image, offsetx, offsety\n", file.get()) >= 0;
    CZRimage scratch;
    for (int i = first; i < last && ok; ++i) {
        // Reading the image is what fills in its header; a header still unknown afterwards is
        // written as 0, 0.
        if (!movie.frameHeader(i).known()) movie.getImage(i, scratch);
        const FrameHeader h = movie.frameHeader(i);
        const int x = h.known() ? h.x : 0, y = h.known() ? h.y : 0;
        // Frame 7 with x 3 and scaleX 0.5 gives "00007" and 1.5.
        ok = std::fprintf(file.get(), "%05i, %12.8g, %12.8g\n", i, x * scaleX, y * scaleY) >= 0;
    }
    ok = std::fflush(file.get()) == 0 && ok;
    // The file is released so Closer does not close it a second time, and a failed flush or close
    // makes the export fail.
    return std::fclose(file.release()) == 0 && ok;
}

std::optional<std::string> amcExportOffsetsAsk(UserPrompts& prompts, CZRMovie& movie, int first, int last,
                                               double scaleX, double scaleY) {
    std::optional<std::string> path = prompts.chooseSaveFile("Export Movement correction results",
                                                             AmcExportFilter, amcExportProposedName(movie));
    if (!path || path->empty()) return std::nullopt;
    // "out" becomes "out.txt"; "out.csv" is kept as chosen.
    if (!std::filesystem::path(*path).has_extension()) *path += ".txt";
    if (!amcExportOffsets(movie, *path, first, last, scaleX, scaleY)) {
        prompts.message("Could not write \"" + *path + "\".");
        return std::nullopt;
    }
    return path;
}
