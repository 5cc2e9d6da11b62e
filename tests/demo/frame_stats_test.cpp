#include "demo/frame_stats.h"

#include <gtest/gtest.h>

using namespace osvara::demo;
using namespace Qt::StringLiterals;

namespace {

struct PercentileCase {
    std::vector<double> values;
    double q;
    double expected;
};

class Percentile : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(Percentile, IsTheNearestRank)
{
    EXPECT_DOUBLE_EQ(percentile(GetParam().values, GetParam().q), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, Percentile,
    ::testing::Values(PercentileCase{{}, 0.5, 0}, PercentileCase{{7}, 0.5, 7}, PercentileCase{{7}, 0.95, 7},
                      PercentileCase{{3, 1, 2}, 0.5, 2}, PercentileCase{{4, 1, 3, 2}, 0.5, 2},
                      PercentileCase{
                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 0.95, 19},
                      PercentileCase{{5, 50, 1}, 1.0, 50}));

TEST(FrameSummary, SplitsTheFramesByHowMuchOfTheAnswerWasFed)
{
    std::vector<FrameSample> samples;
    // Frames early in the answer cost 2 ms, in the middle 5 ms, at the end 3 ms; one late frame spikes.
    for (int i = 0; i < 100; ++i) {
        const double progress = i / 100.0;
        const double busy = progress < 0.1 ? 2 : progress >= 0.9 ? 3 : 5;
        samples.push_back({busy, busy / 2, progress});
    }
    samples.push_back({40, 18, 1.0});

    const FrameSummary s = summarizeFrames(samples);
    EXPECT_EQ(s.frames, 101);
    EXPECT_DOUBLE_EQ(s.busy.median, 5);
    EXPECT_DOUBLE_EQ(s.busy.worst, 40);
    EXPECT_EQ(s.busyOver16, 1);
    EXPECT_EQ(s.cpuOver16, 1);
    EXPECT_DOUBLE_EQ(s.cpu.worst, 18);
    EXPECT_DOUBLE_EQ(s.firstTenth.median, 2);
    EXPECT_DOUBLE_EQ(s.firstTenth.worst, 2);
    EXPECT_DOUBLE_EQ(s.lastTenth.median, 3);
    EXPECT_DOUBLE_EQ(s.lastTenth.worst, 40);
}

// The CPU time's tenths leave out the frames after the whole answer was fed, and the count over
// 16 ms leaves out the first frame, which shows the page.
TEST(FrameSummary, TheCpuTenthsAndTheFramesOverSixteenAfterTheFirst)
{
    std::vector<FrameSample> samples;
    samples.push_back({30, 25, 0.0});
    for (int i = 1; i < 100; ++i) {
        const double progress = i / 100.0;
        samples.push_back({5, progress < 0.1 ? 2.0 : progress >= 0.9 ? 3.0 : 4.0, progress});
    }
    samples.push_back({10, 17, 0.95});
    samples.push_back({40, 30, 1.0});

    const FrameSummary s = summarizeFrames(samples);
    EXPECT_DOUBLE_EQ(s.cpuFirstTenth.median, 2);
    EXPECT_DOUBLE_EQ(s.cpuFirstTenth.worst, 25);
    EXPECT_DOUBLE_EQ(s.cpuLastTenth.median, 3);
    EXPECT_DOUBLE_EQ(s.cpuLastTenth.worst, 17);
    EXPECT_EQ(s.cpuOver16, 3);
    EXPECT_EQ(s.cpuOver16AfterFirst, 2);
    const QString text = formatSummary(u"Frames"_s, s);
    EXPECT_TRUE(text.contains(u"last over first (medians) 1.50"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"UI thread CPU after the first: 2"_s)) << qPrintable(text);
}

TEST(FrameSummary, NoFramesGiveZeroesAndThePrintedLinesSayIt)
{
    const FrameSummary s = summarizeFrames({});
    EXPECT_EQ(s.frames, 0);
    EXPECT_DOUBLE_EQ(s.busy.worst, 0);
    const QString text = formatSummary(u"Frames"_s, s);
    EXPECT_TRUE(text.startsWith(u"Frames (0 frames)"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"first 10 % of the answer: median 0.00 ms"_s)) << qPrintable(text);
}

// A chunk's CPU time runs from its feed to the next one; the first chunk is left out of the first
// tenth, and the tenths are of the chunks, whatever the frames did.
struct ChunkTenthsCase {
    const char *name;
    std::vector<double> perChunk; // CPU from each feed to the next
    int chunks;
    double firstMedian, firstMean, lastMedian, lastMean;
};

class ChunkCpuTenths : public ::testing::TestWithParam<ChunkTenthsCase> {};

TEST_P(ChunkCpuTenths, ReadTheClockFromFeedToFeed)
{
    const ChunkTenthsCase &c = GetParam();
    // The clock at each feed: a thread that had run 1,000 ms before the stream began.
    std::vector<double> clock{1000};
    for (double v : c.perChunk)
        clock.push_back(clock.back() + v);
    const ChunkTenths t = chunkCpuTenths(c.perChunk.empty() ? std::vector<double>{} : clock);
    EXPECT_EQ(t.chunks, c.chunks);
    EXPECT_NEAR(t.first.median, c.firstMedian, 1e-9);
    EXPECT_NEAR(t.firstMean, c.firstMean, 1e-9);
    EXPECT_NEAR(t.last.median, c.lastMedian, 1e-9);
    EXPECT_NEAR(t.lastMean, c.lastMean, 1e-9);
}

std::vector<double> growingChunks()
{
    // 100 chunks: the first 40 ms, then 2 ms up to the tenth, 4 ms between, 3 ms in the last tenth
    // with one of 13 ms.
    std::vector<double> out{40};
    for (int i = 1; i < 100; ++i)
        out.push_back(i <= 10 ? 2.0 : i < 90 ? 4.0 : 3.0);
    out[95] = 13;
    return out;
}

INSTANTIATE_TEST_SUITE_P(Chunks, ChunkCpuTenths,
                         ::testing::Values(ChunkTenthsCase{"none", {}, 0, 0, 0, 0, 0},
                                           ChunkTenthsCase{"one", {5}, 1, 5, 5, 5, 5},
                                           ChunkTenthsCase{"two", {9, 5}, 2, 5, 5, 5, 5},
                                           ChunkTenthsCase{"growing", growingChunks(), 100, 2, 2, 3, 4}),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(ChunkCpuTenths, ThePrintedLineGivesBothRatios)
{
    std::vector<double> clock{0};
    for (double v : growingChunks())
        clock.push_back(clock.back() + v);
    const QString text = formatChunkTenths(chunkCpuTenths(clock));
    EXPECT_TRUE(text.contains(u"100 chunks"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"last over first: medians 1.50, means 2.00"_s)) << qPrintable(text);
}

} // namespace
