/*
 * Runs Qhull's Voronoi computation in-process and reads its text output back into triangles,
 * vertices and regions. Qhull writes to C FILE streams, so its output and its error stream both go
 * to memory streams whose contents become strings. The parser builds into a local diagram and
 * replaces the caller's only once the whole text has been read and checked.
 */
#include "core/analysis/voronoi/VoronoiGeometry.h"

#include "core/shell/NumberText.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

std::string formatVoronoiPoints(const std::vector<VoronoiPoint>& points) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "2\n" << points.size() << "\n";
    for (const auto& p : points) out << p.x << " " << p.y << "\n";
    return out.str();
}

namespace {
// A FILE that collects what is written into a string.
class MemoryFile {
public:
    // open_memstream grows the buffer as text is written. If it fails, file_ is null, which
    // callers check through get().
    MemoryFile() : file_(open_memstream(&buffer_, &size_)) {}
    ~MemoryFile() {
        if (file_) std::fclose(file_);
        // The buffer is freed only after fclose, since closing may still update it.
        std::free(buffer_);
    }
    FILE* get() const { return file_; }
    std::string text() {
        // The flush brings buffer_ and size_ up to date with everything written so far.
        std::fflush(file_);
        return std::string(buffer_ ? buffer_ : "", size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};
} // namespace

bool computeVoronoiText(const std::vector<VoronoiPoint>& points, std::string& text, std::string& error) {
    if (points.size() < 4) {
        error = "at least 4 points are needed";
        return false;
    }
    std::vector<coordT> coordinates;
    coordinates.reserve(points.size() * 2);
    for (const auto& p : points) {
        coordinates.push_back(p.x);
        coordinates.push_back(p.y);
    }
    MemoryFile out, err;
    if (!out.get() || !err.get()) {
        error = "out of memory";
        return false;
    }
    // Qhull prints its numbers with the C library: they must keep their points.
    CNumericScope cNumbers;
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, err.get());
    // qh_new_qhull takes a mutable char*, hence an array rather than a string literal.
    char options[] = "qhull v Qbb Pp i o Qt";
    int exitCode =
        qh_new_qhull(qh, 2, int(points.size()), coordinates.data(), False, options, out.get(), err.get());
    // Qhull's memory is released before the exit code is examined, so a failed run frees it as
    // well.
    qh_freeqhull(qh, !qh_ALL);
    int currentLong = 0, totalLong = 0;
    qh_memfreeshort(qh, &currentLong, &totalLong);
    if (exitCode != 0) {
        error = err.text();
        if (error.empty()) error = "qhull failed with code " + std::to_string(exitCode);
        return false;
    }
    text = out.text();
    return true;
}

bool parseVoronoiText(const std::string& text, VoronoiDiagram& diagram) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    VoronoiDiagram d;
    long triangleCount = 0;
    // Every count is bounded by the text length, since each entry needs at least one character.
    // This rejects absurd counts in damaged text.
    if (!(in >> triangleCount) || triangleCount < 0 || size_t(triangleCount) > text.size()) return false;
    for (long i = 0; i < triangleCount; ++i) {
        std::array<int, 3> t{};
        if (!(in >> t[0] >> t[1] >> t[2])) return false;
        d.triangles.push_back(t);
    }
    // The fourth header number is read but not used.
    long dimension = 0, vertexCount = 0, regionCount = 0, one = 0;
    if (!(in >> dimension >> vertexCount >> regionCount >> one) || dimension != 2 || vertexCount < 0 ||
        regionCount < 0 || size_t(vertexCount) > text.size() || size_t(regionCount) > text.size())
        return false;
    for (long i = 0; i < vertexCount; ++i) {
        VoronoiPoint v;
        if (!(in >> v.x >> v.y)) return false;
        d.vertices.push_back(v);
    }
    for (long i = 0; i < regionCount; ++i) {
        long k = 0;
        if (!(in >> k) || k < 0 || size_t(k) > text.size()) return false;
        std::vector<int> region;
        for (long j = 0; j < k; ++j) {
            int index = -1;
            if (!(in >> index) || index < 0 || index >= vertexCount) return false;
            region.push_back(index);
        }
        d.regions.push_back(std::move(region));
    }
    // Triangle indices can only be checked here, once the region count is known (one region per
    // input point).
    for (const auto& t : d.triangles)
        for (int index : t)
            if (index < 0 || index >= regionCount) return false;
    diagram = std::move(d);
    return true;
}
