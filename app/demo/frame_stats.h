#pragma once
// The numbers a frame-time run reports: medians, the 95th percentile and the worst frame, over the
// whole run and over the first and last tenth of the streamed answer.
#include <QString>
#include <vector>

namespace osvara::demo {

struct FrameSample {
    double busyMs = 0;   // wall time the UI thread was not waiting for events in this frame interval
    double cpuMs = 0;    // CPU time the UI thread used in the interval
    double progress = 0; // share of the answer fed when the frame started, 0 to 1
    // Where the busy time went, for the slowest frames' report.
    double updateMs = 0; // our update per chunk within the interval
    double polishMs = 0; // from the frame's start to the render thread's sync (polish, layout)
    double syncMs = 0;   // the render thread's sync, which the UI thread waits on
    QString rows = {};   // the block rows made (+kind) and changed (~kind) within the interval
};

struct Distribution {
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

struct FrameSummary {
    int frames = 0;
    Distribution busy;
    Distribution cpu;
    int busyOver16 = 0;
    int cpuOver16 = 0;
    Distribution firstTenth; // busy time of the frames while the first 10 % of the answer streamed
    Distribution lastTenth;  // and while the last 10 % did
    // The UI thread's CPU time of the frames while the first 10 % streamed and while the last 10 %
    // did, the frames after the whole answer was fed left out.
    Distribution cpuFirstTenth;
    Distribution cpuLastTenth;
    int cpuOver16AfterFirst = 0; // frames over 16 ms of CPU time after the first frame
};

// Nearest-rank percentile (0 < q <= 1) of the values; 0 for none.
double percentile(std::vector<double> values, double q);
Distribution distribution(const std::vector<double> &values);
// A duration in milliseconds with two decimals and its unit, as the demos print one.
QString formatMs(double v);

FrameSummary summarizeFrames(const std::vector<FrameSample> &samples);

// The UI thread's CPU time per chunk over the first and the last tenth of the chunks. A chunk's time is
// the thread's own CPU clock from its feed to the next feed: its update and every frame and event
// until then, without the time other processes took from the thread. The first chunk, which makes the
// view's first blocks, is left out of the first tenth, as the first frame is from the frame counts.
struct ChunkTenths {
    int chunks = 0;
    Distribution first;
    Distribution last;
    double firstMean = 0;
    double lastMean = 0;
    double medianRatio() const { return first.median > 0 ? last.median / first.median : 0; }
    double meanRatio() const { return firstMean > 0 ? lastMean / firstMean : 0; }
};

// cpuAtFeed: the UI thread's CPU clock (ms) at each chunk's feed, then at the feed that ends the stream.
ChunkTenths chunkCpuTenths(const std::vector<double> &cpuAtFeed);
QString formatChunkTenths(const ChunkTenths &tenths);

// One summary as printed lines, under a title.
QString formatSummary(const QString &title, const FrameSummary &summary);

} // namespace osvara::demo
