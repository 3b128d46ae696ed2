/*
 * Checks that decimateMinMax, which reduces a trace to a minimum, maximum, first and last value
 * per screen column, equals a brute-force visit of every sample. It is tried on random data,
 * circular traces, every element type and two-dimensional traces, and degenerate views must give
 * empty columns.
 */
#include "ChartTestSupport.h"

#include "core/charts/TraceDecimation.h"

#include <cmath>
#include <random>

namespace {

// Every sample visited one by one: the reference the decimation must equal.
std::vector<MinMaxColumn> reference(const ZRTrace& t, double start, double perColumn, int columns) {
    // Column c takes each index k with start + c * perColumn <= k < start + (c + 1) * perColumn.
    // With start -50.5 and 3.3 per column, column 0 spans -50.5 to -47.2 and stays empty.
    std::vector<MinMaxColumn> out(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const double lo = start + c * perColumn, hi = start + (c + 1) * perColumn;
        MinMaxColumn& m = out[size_t(c)];
        for (uint32_t k = 0; k < t.size(); ++k) {
            if (!(lo <= k && k < hi)) continue;
            const double v = rawSample(t, k);
            // The first sample found sets all four values and clears the empty flag.
            if (m.empty) m = {v, v, v, v, false};
            m.min = std::min(m.min, v), m.max = std::max(m.max, v), m.last = v;
        }
    }
    return out;
}

void expectSame(const std::vector<MinMaxColumn>& got, const std::vector<MinMaxColumn>& want,
                const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t c = 0; c < got.size(); ++c) {
        ASSERT_EQ(got[c].empty, want[c].empty) << what << " column " << c;
        if (got[c].empty) continue;
        EXPECT_EQ(got[c].min, want[c].min) << what << " column " << c;
        EXPECT_EQ(got[c].max, want[c].max) << what << " column " << c;
        EXPECT_EQ(got[c].first, want[c].first) << what << " column " << c;
        EXPECT_EQ(got[c].last, want[c].last) << what << " column " << c;
    }
}

TEST(Decimation, EqualsVisitingEverySample) {
    std::mt19937 random(7);
    std::vector<double> samples(10007);
    for (double& v : samples) v = double(int(random() % 2001) - 1000);
    struct View {
        double start, perColumn;
        int columns;
    } views[] = {{0, 10.007, 1000}, {-50.5, 3.3, 300}, {9000, 7.25, 200}, {123.4, 1.0, 50}, {0, 0.4, 40}};
    for (int ring : {0, 1}) {
        auto t = doubleTrace(samples);
        t->circular = ring;
        t->origin = ring ? 4321 : 0;
        for (const View& v : views)
            expectSame(decimateMinMax(*t, v.start, v.perColumn, v.columns),
                       reference(*t, v.start, v.perColumn, v.columns), ring ? "ring" : "plain");
    }
}

TEST(Decimation, EveryElementTypeAndTwoDimensionalTraces) {
    for (int code = 1; code <= 8; ++code) {
        ZRTrace t(code, 300);
        // (i * 37) mod 101 stays within 0 to 100, which fits every element type, one-byte signed
        // included.
        for (uint32_t i = 0; i < 300; ++i) t.vector->set(i, double((i * 37) % 101));
        expectSame(decimateMinMax(t, 0, 3, 100), reference(t, 0, 3, 100), dataTypeName(code));
    }
    C2DTrace rows;
    rows.vector = std::make_unique<CArrayVect>(4);
    rows.vector->resize(20);
    for (uint32_t i = 0; i < 20; ++i) rows.vector->set(i, 100.0 - i, 0), rows.vector->set(i, 5000, 3);
    // Only value 0 of each sample counts. Samples 0 to 9 hold 100 down to 91 and sample 19 holds
    // 81, while the 5000 in value 3 never shows.
    std::vector<MinMaxColumn> c = decimateMinMax(rows, 0, 10, 2); // the first value of each sample
    EXPECT_EQ(c[0].min, 91);
    EXPECT_EQ(c[0].max, 100);
    EXPECT_EQ(c[1].last, 81);
}

TEST(Decimation, NothingToDrawGivesEmptyColumns) {
    auto t = doubleTrace({1, 2, 3});
    for (const auto& c : decimateMinMax(*t, 5, 1, 4)) EXPECT_TRUE(c.empty);
    EXPECT_TRUE(decimateMinMax(*t, 0, 0, 4)[0].empty);
    EXPECT_TRUE(decimateMinMax(*t, std::nan(""), 1, 4)[0].empty);
    EXPECT_TRUE(decimateMinMax(*doubleTrace({}), 0, 1, 4)[0].empty);
    EXPECT_TRUE(decimateMinMax(*t, 0, 1, -3).empty());
}

} // namespace
