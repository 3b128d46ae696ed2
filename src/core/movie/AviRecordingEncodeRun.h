#pragma once
// The second half of a recording into an AVI: the frames recorded into the
// movie file beside it are encoded losslessly into the AVI, one frame a step;
// at the end the AVI becomes the movie and the movie file is removed. When the
// encoding fails or is cancelled, the AVI is removed and the recording stays
// in the movie file, so no frame is lost either way.
//
//     AviRecordingEncodeRun run(movie);   // movie.encodePending()
//     bool ok = run.runAll();

#include "core/image/CZRimage.h"
#include "core/movie/MovieRuns.h"

#include <functional>
#include <memory>
#include <string>

class AviWriter;

class AviRecordingEncodeRun : public MovieRun {
public:
    // `finished` is told the outcome once the run ends (the movie is then
    // the AVI, or still the movie file) with error().
    using Finished = std::function<void(bool ok, const std::string& error)>;
    explicit AviRecordingEncodeRun(CZRMovie& movie, Finished finished = {});
    ~AviRecordingEncodeRun() override;
    bool start() override;
    bool step() override;
    bool finish() override;
    // Why the AVI was not written ("" when it was).
    const std::string& error() const { return error_; }

private:
    const char* verb() const override { return "Encoding"; }
    void fail(const std::string& why);

    CZRMovie& movie_;
    Finished finished_;
    std::unique_ptr<AviWriter> writer_;
    std::string avi_;
    std::string error_;
    CZRimage colour_; // a Bayer frame goes out demosaiced
    int next_ = 0;
    bool failed_ = false;
    bool created_ = false; // the AVI file was made by this run
    bool ended_ = false;
};
