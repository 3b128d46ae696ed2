// What a line scan makes from its rows once they are in: the Hough segments,
// the velocity lines from correlation peaks, and the two correlation charts.

#include "core/charts/ChartDocuments.h"
#include "core/charts/TypedVectors.h"
#include "core/linescan/ZlineScanDoc.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Red is the low byte and Blue the high one.
constexpr uint32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;
constexpr int CoefBins = 250;

// 250 bins at 0.004 apart cover 0 to 1 on the r2 axis.
std::unique_ptr<ZRTrace> binTrace(const char* name, const std::vector<double>& values, uint32_t colour) {
    auto t = std::make_unique<ZRTrace>();
    t->vector = std::make_unique<CdoubleVect>(values);
    t->name = name;
    t->xStep = 0.004;
    t->xUnits = "r2";
    t->colour = colour;
    return t;
}

// Takes a copy to reorder; for an even count it returns the upper middle value, so {1, 2, 3, 4}
// gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(m), v.end());
    return v[m];
}
} // namespace

void ZlineScanDoc::runHough() {
    const C2DTrace* image = twoDTrace(LineScanTrace::Scan2D);
    const int p = points();
    // Nothing changes without a scan picture, with fewer than 2 points, or unless timePerRow_ is
    // positive (NaN fails too).
    if (!image || p < 2 || !(timePerRow_ > 0)) return;
    const std::vector<uint32_t> order = rowsInOrder();
    const int rowCount = int(order.size());
    std::vector<double> picture(size_t(rowCount) * size_t(p));
    const auto& values = static_cast<const CdoubleVect&>(*image->vector).values();
    const size_t w = image->vector->width();
    for (int k = 0; k < rowCount; ++k)
        std::copy_n(values.begin() + ptrdiff_t(order[size_t(k)] * w), p, picture.begin() + ptrdiff_t(k) * p);
    HoughSettings s;
    // houghMin is a velocity in the scan's units per second: as points per row, an angle.
    s.thetaMin = std::atan(std::max(0.0, timePerRow_ * houghMin / unitsPerPoint_));
    s.difThreshold = houghDifThreshold;
    s.peakWindow = houghPeakWindow;
    s.threshold = houghThreshold;
    s.lowpass = houghLowpass;
    s.tol = houghTol;
    s.maxLines = MaxManualLines;
    hough_ = houghTransform(picture, rowCount, p, s);

    // The accumulator as a picture: angle columns, distance rows.
    auto acc = std::make_unique<C2DTrace>();
    auto accValues = std::make_unique<Cdouble2DVect>(uint16_t(HoughColumns));
    // If resize fails, the accumulator picture stays empty.
    if (accValues->resize(uint32_t(hough_.distances)))
        std::copy(hough_.scaled.begin(), hough_.scaled.end(), accValues->values().begin());
    acc->vector = std::move(accValues);
    acc->xVector = std::make_unique<CdoubleVect>();
    acc->name = LineScanTrace::Hough;
    acc->yGroup = 114;
    acc->yUnits = "degrees";
    acc->dispYScale = 0.3515625;
    // thetaMin in degrees, 57.2957... being 180 / pi.
    acc->yZero = hough_.thetaMin * 57.29577951471995;
    acc->p1 = 1000.0, acc->p2 = 1.25, acc->p3 = 10.0, acc->p4 = 51200.0, acc->p5 = hough_.direction;
    while (ZRTrace* old = traces.findByName(LineScanTrace::Hough)) removeTrace(size_t(traces.indexOf(old)));
    addTrace(std::move(acc));

    // Each maximum as a segment over the whole line.
    manualLines.clear();
    grabbed_ = -1;
    for (const HoughLine& line : hough_.lines) {
        // rho is taken at the cell's centre; the age is solved by dividing by sin theta, which
        // must be positive.
        const double rho = line.row + 0.5, sn = std::sin(line.theta), cs = std::cos(line.theta);
        if (!(sn > 0)) continue;
        ScanSegment seg;
        double ends[2][2];
        for (int e = 0; e < 2; ++e) {
            const double q = e == 0 ? 0.0 : double(p - 1);
            // Solved from rho = age sin theta + q cos theta at the line's two ends. Backward
            // results used mirrored positions, so position maps q back. Time counts rows from the
            // oldest: rowCount 50 and age 9 give 40 rows times timePerRow_.
            const double age = (rho - q * cs) / sn;
            const double position = hough_.direction > 0 ? q : double(p - 1) - q;
            ends[e][0] = (rowCount - 1 - age) * timePerRow_;
            ends[e][1] = position * unitsPerPoint_;
        }
        seg.x1 = ends[0][0], seg.y1 = ends[0][1], seg.x2 = ends[1][0], seg.y2 = ends[1][1];
        if (manualLines.size() < MaxManualLines) manualLines.push_back(seg);
    }
    // Sorted left to right by segment middle.
    std::stable_sort(manualLines.begin(), manualLines.end(),
                     [](const ScanSegment& a, const ScanSegment& b) { return a.midX() < b.midX(); });
}

void ZlineScanDoc::correlationLines() {
    const ZRTrace* cbv = oneDTrace(LineScanTrace::Cbv);
    if (!cbv || !(timePerRow_ > 0)) return;
    const std::vector<uint32_t> order = rowsInOrder();
    // Non-overlapping windows of at least 2 rows; rows left over after the last full window are
    // not used, and -1 marks a row without a velocity.
    const size_t window = size_t(std::max(correlPeakWindow, 2));
    const double middle = 0.5 * (points() - 1) * unitsPerPoint_;
    for (size_t start = 0; start + window <= order.size(); start += window) {
        std::vector<double> accepted;
        for (size_t k = start; k < start + window; ++k) {
            const double v = cbv->vector->getDouble(order[k]);
            if (v != -1.0) accepted.push_back(v);
        }
        // Window 10 with correlThreshold 60 needs 6 rows with velocities, and 6 of them within
        // correlTol percent of their median.
        const double least = window * std::max(correlThreshold, 0) / 100.0;
        if (accepted.empty() || accepted.size() < least) continue;
        const double m = median(accepted);
        const size_t agreeing = size_t(std::count_if(accepted.begin(), accepted.end(), [&](double v) {
            return std::fabs(v - m) <= std::fabs(m) * std::max(correlTol, 0) / 100.0;
        }));
        if (agreeing < least || agreeing == 0) continue;
        const double span = double(window) * timePerRow_;
        const double centre = (double(start) + 0.5 * double(window - 1)) * timePerRow_;
        // Centred on the window's middle time and the line's middle, rising m units per second. A
        // window of 10 at 0.01 s per row spans 0.1 s, and the first is centred at 0.045 s.
        ScanSegment seg{centre - span / 2, middle - m * span / 2, centre + span / 2, middle + m * span / 2};
        // Stops at the first line addManualLine refuses.
        if (!addManualLine(seg)) break;
    }
}

void ZlineScanDoc::makeCbvVsCoefChart() {
    const ZRTrace* uncut = oneDTrace(LineScanTrace::CbvUncut);
    const ZRTrace* correlation = oneDTrace(LineScanTrace::Correlation);
    if (!uncut || !correlation) return;
    std::vector<double> n(CoefBins, 0.0), sum(CoefBins, 0.0), low(CoefBins, 0.0), high(CoefBins, 0.0);
    for (uint32_t r : rowsInOrder()) {
        const double v = uncut->vector->getDouble(r);
        if (v == -1.0) continue;
        // A row counts in every bin below trunc(correlation / 4): the value 10 gives b = 2, so
        // bins 0 and 1. Bin j thus holds rows with correlation of at least 4(j + 1), and negative
        // values fill none.
        int b = int(std::trunc(0.25 * correlation->vector->getDouble(r)));
        if (b >= CoefBins) {
            logPrintf("cbvvcoef cf[%i]=%d\n", int(r), b);
            // A perfect match passes every limit below 1.
            b = CoefBins;
        }
        for (int j = 0; j < b; ++j) {
            // A bin's first row sets its min and max instead of the zero start.
            low[size_t(j)] = n[size_t(j)] > 0 ? std::min(low[size_t(j)], v) : v;
            high[size_t(j)] = n[size_t(j)] > 0 ? std::max(high[size_t(j)], v) : v;
            n[size_t(j)] += 1;
            sum[size_t(j)] += v;
        }
    }
    for (int j = 0; j < CoefBins; ++j)
        if (n[size_t(j)] > 0) sum[size_t(j)] /= n[size_t(j)];
    auto chart = std::make_unique<ZchartDoc>();
    chart->quiet = true;
    chart->SetTitle("average cbv vs correlation limit " + GetTitle());
    chart->addTrace(binTrace("n", n, Green));
    chart->addTrace(binTrace("cbv", sum, 0));
    chart->addTrace(binTrace("min", low, Red));
    chart->addTrace(binTrace("max", high, Blue));
    const std::string units = line_.units + "/s";
    // Trace 0, the count, gets no velocity units.
    for (size_t i = 1; i < chart->traceCount(); ++i) chart->trace(i)->yUnits = units;
    cbvVsCoefChart = std::move(chart);
}

void ZlineScanDoc::makeCbvVsCorrelChart() {
    const ZRTrace* uncut = oneDTrace(LineScanTrace::CbvUncut);
    const ZRTrace* correlation = oneDTrace(LineScanTrace::Correlation);
    if (!uncut || !correlation) return;
    std::vector<double> xs, ys;
    for (uint32_t r : rowsInOrder()) {
        const double v = uncut->vector->getDouble(r);
        if (v == -1.0) continue;
        // Scaled by 0.001 onto the scatter's r2 axis.
        xs.push_back(correlation->vector->getDouble(r) * 0.001);
        ys.push_back(v);
    }
    auto t = std::make_unique<C2DTrace>();
    t->vector = std::make_unique<CdoubleVect>(ys);
    t->xVector = std::make_unique<CdoubleVect>(xs);
    t->name = LineScanTrace::CbvUncut;
    t->xUnits = "r2";
    t->yUnits = line_.units + "/s";
    t->showPoints = 1;
    auto chart = std::make_unique<xychartdoc>();
    chart->quiet = true;
    chart->SetTitle("cbv v correlation - " + GetTitle());
    chart->showTrace(std::move(t));
    cbvVsCorrelChart = std::move(chart);
}
