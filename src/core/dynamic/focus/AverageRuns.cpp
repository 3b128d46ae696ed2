/*
 * Runs the two averaging jobs one frame per step on a shared base. prepare fixes the range, title
 * and canvas and remembers the current frame. addFrame feeds the canvas. finish restores that
 * frame and wraps the canvas average in a new image document. The whole-sequence run adds each
 * frame from first_ up to last_. The in-focus run first measures every frame into a table, then
 * adds only the frames chooseInFocusFrames picks. start must succeed before step does anything,
 * and finish yields a document at most once per start.
 */
#include "core/dynamic/focus/AverageRuns.h"

#include "core/dynamic/CDidoRedDoc.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {
std::string formatTitle(const std::string& video, const char* format, int first, int last) {
    char text[64];
    // With first 3 and last 10, " Av%i-%i" makes the title the video title followed by " Av3-10".
    std::snprintf(text, sizeof text, format, first, last);
    return video + text;
}
} // namespace

// ---- AveragingRun ----------------------------------------------------------

bool AveragingRun::prepare(const char* titleFormat) {
    if (!doc_.hasFrames()) return false;
    CZRMovie& m = *doc_.movie;
    // Remembered so that finish, or a failed start, can put the document back on the frame it
    // showed.
    previous_ = m.current;
    doc_.normalisedRange(first_, last_);
    // The runs stop before last_, so last_ - first_ is the frame count and an empty range has
    // nothing to average.
    if (last_ <= first_) return false;
    title_ = formatTitle(doc_.GetTitle(), titleFormat, first_, last_);
    const OffsetBounds bounds = m.offsetBounds(first_, last_);
    // The bounds cover the offsets of the whole range; the first frame gives the canvas its
    // channels and colour set.
    m.selectImage(first_);
    if (!canvas_.start(bounds, m.currentImage())) {
        doc_.prompts().message(AverageText::NoMemory);
        m.selectImage(previous_);
        doc_.syncImage();
        return false;
    }
    // Only a successful prepare lets step and finish act.
    started_ = true;
    return true;
}

void AveragingRun::addFrame(int i) {
    // Read where the frame lies: the average only reads.
    if (const CZRimage* frame = doc_.movie->peekImage(i)) canvas_.add(*frame);
}

bool AveragingRun::finish() {
    if (!started_) return false;
    // Cleared first, so a second finish returns false and the previous frame is reselected only
    // once.
    started_ = false;
    CZRMovie& m = *doc_.movie;
    m.selectImage(previous_);
    doc_.syncImage();
    // A cancelled run, or one where no frame could be read, restores the frame but makes no
    // document.
    if (cancelled_ || canvas_.frames() == 0) return false;
    auto image = std::make_unique<CZRimage>();
    if (!canvas_.result(*image)) {
        doc_.prompts().message(AverageText::NoMemory);
        return false;
    }
    auto result = std::make_unique<ZBasicDoc>();
    result->quiet = doc_.quiet;
    result->OnNewDocument();
    result->image = std::move(image);
    result->xScale = doc_.xScale;
    result->yScale = doc_.yScale;
    result->calibrated = doc_.calibrated;
    result->userUnits = doc_.userUnits;
    result->SetTitle(title_);
    result->SetModifiedFlag();
    result_ = std::move(result);
    logPrintf("%s: %i frames\n", title_.c_str(), canvas_.frames());
    return true;
}

// ---- AverageRun --------------------------------------------------------------

bool AverageRun::start() {
    if (!prepare(" Av%i-%i")) return false;
    next_ = first_;
    // One step per frame: first 0 and last 100 give 100 steps.
    total_ = last_ - first_;
    done_ = 0;
    return true;
}

bool AverageRun::step() {
    if (!started_ || cancelled_ || next_ >= last_) return false;
    addFrame(next_++);
    ++done_;
    // True while frames remain, so the step that adds the last frame already returns false.
    return next_ < last_;
}

// ---- the in-focus choice -----------------------------------------------------

std::vector<int> chooseInFocusFrames(const std::vector<FrameFocus>& table, int frameWidth, int frameHeight,
                                     int divs) {
    std::vector<int> chosen;
    if (table.empty()) return chosen;
    divs = std::max(divs, 2);
    // Each cell is at least one pixel, so the divisions below cannot divide by zero; a width of
    // 640 with divs 2 gives cw 320.
    const int cw = std::max(frameWidth / divs, 1), ch = std::max(frameHeight / divs, 1);
    int minX = table[0].x, maxX = minX, minY = table[0].y, maxY = minY;
    for (const FrameFocus& f : table) {
        minX = std::min(minX, f.x), maxX = std::max(maxX, f.x);
        minY = std::min(minY, f.y), maxY = std::max(maxY, f.y);
    }
    // Offsets from -10 to 700 with cw 320 give 710 / 320 + 1 = 3 columns.
    const int columns = (maxX - minX) / cw + 1, rows = (maxY - minY) / ch + 1;
    if (columns == 1 && rows == 1) {
        // One cell: the sharpest frames overall, in table order.
        std::vector<size_t> order(table.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // The sort is stable, so equal focus keeps table order. Only divs x divs indices are kept
        // (9 for divs 3), and they are sorted back into table order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return table[a].focus > table[b].focus; });
        order.resize(std::min(order.size(), size_t(divs) * size_t(divs)));
        std::sort(order.begin(), order.end());
        for (size_t k : order) chosen.push_back(table[k].frame);
        return chosen;
    }
    // The best entry of each cell: cells are numbered row by row from the smallest offsets.
    std::vector<long> best(size_t(columns) * size_t(rows), -1);
    for (size_t k = 0; k < table.size(); ++k) {
        const FrameFocus& f = table[k];
        // The row times the column count, plus the column. With 3 columns, cw 320 and ch 240, an
        // entry 330 right and 250 down from the smallest offsets lands in cell 1 * 3 + 1 = 4.
        const size_t cell = size_t((f.y - minY) / ch) * size_t(columns) + size_t((f.x - minX) / cw);
        // Only a strictly greater focus replaces the entry, so on a tie the earlier one stays; -1
        // marks a cell no entry reached.
        if (best[cell] < 0 || f.focus > table[size_t(best[cell])].focus) best[cell] = long(k);
    }
    std::vector<long> entries;
    for (long b : best)
        if (b >= 0) entries.push_back(b);
    // Sorting the indices puts the frames back in table order.
    std::sort(entries.begin(), entries.end());
    for (long k : entries) chosen.push_back(table[size_t(k)].frame);
    return chosen;
}

// ---- InFocusAverageRun -------------------------------------------------------

InFocusAverageRun::InFocusAverageRun(CDidoRedDoc& doc, int divs)
    : AveragingRun(doc), divs_(std::max(divs, 2)) {
    measure_.loadSettings();
}

bool InFocusAverageRun::start() {
    if (!prepare(" inFocusAv%i-%i")) return false;
    table_.clear();
    chosen_.clear();
    measuring_ = true;
    // next_ counts frames while measuring, then indexes chosen_.
    next_ = size_t(first_);
    // The accumulation's share is not known until the focus is measured.
    total_ = 2 * (last_ - first_);
    done_ = 0;
    return true;
}

bool InFocusAverageRun::step() {
    if (!started_ || cancelled_) return false;
    CZRMovie& m = *doc_.movie;
    if (measuring_) {
        const int i = int(next_++);
        // A frame that cannot be read is left out of the choice.
        if (const CZRimage* frame = m.peekImage(i))
            table_.push_back({i, measure_.measure(*frame), frame->xOrigin, frame->frameYOrigin()});
        // A frame that could not be read still counts as done; measuring ends on the step for
        // frame last_ - 1.
        ++done_;
        if (i + 1 < last_) return true;
        measuring_ = false;
        const CZRimage& shape = m.currentImage();
        // The current image gives the frame size that sets the cell size.
        chosen_ = chooseInFocusFrames(table_, shape.width, shape.frameHeight(), divs_);
        // The estimate is corrected once the number of frames to add is known: 100 measured and 6
        // chosen give 106.
        total_ = done_ + int(chosen_.size());
        next_ = 0;
        // When nothing is chosen, for example because no frame could be read, the run ends and
        // finish makes no document.
        return !chosen_.empty();
    }
    if (next_ >= chosen_.size()) return false;
    addFrame(chosen_[next_++]);
    ++done_;
    return next_ < chosen_.size();
}
