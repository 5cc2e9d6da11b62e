/*
 * Turns per-frame timings and per-chunk CPU readings into medians, 95th percentiles and worst
 * values, then into report text. Both summaries rest on distribution() and both set an early share
 * of the run against a late one, so a cost that grows as the answer gets longer shows as a ratio
 * above one. No state is kept between calls.
 */
#include "demo/frame_stats.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::demo {

// Nearest-rank percentile: for a non-empty list the result is one of the measured values, not an
// interpolation. It takes a copy because it sorts. Ten values with q 0.5 give rank 5, index 4;
// with q 0.95 the rank 9.5 rounds up to 10, the largest.
double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(q * double(values.size()));
    // The clamp keeps q = 0 from giving rank 0, which would wrap round when 1 is subtracted from
    // the unsigned index.
    const size_t index = size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

Distribution distribution(const std::vector<double> &values)
{
    if (values.empty())
        return {};
    return {percentile(values, 0.5), percentile(values, 0.95),
            *std::max_element(values.begin(), values.end())};
}

FrameSummary summarizeFrames(const std::vector<FrameSample> &samples)
{
    FrameSummary out;
    out.frames = int(samples.size());
    std::vector<double> busy, cpu, first, last, cpuFirst, cpuLast;
    for (const FrameSample &s : samples) {
        busy.push_back(s.busyMs);
        cpu.push_back(s.cpuMs);
        out.busyOver16 += s.busyMs > 16.0 ? 1 : 0;
        out.cpuOver16 += s.cpuMs > 16.0 ? 1 : 0;
        // Compares addresses, so the loop must take the samples by reference.
        if (&s != &samples.front())
            out.cpuOver16AfterFirst += s.cpuMs > 16.0 ? 1 : 0;
        // Samples from 0.1 up to 0.9 join neither end. One at exactly 1.0 counts in the busy tail
        // but not in the CPU tail, so the two can differ in size.
        if (s.progress < 0.1) {
            first.push_back(s.busyMs);
            cpuFirst.push_back(s.cpuMs);
        } else if (s.progress >= 0.9) {
            last.push_back(s.busyMs);
            if (s.progress < 1.0)
                cpuLast.push_back(s.cpuMs);
        }
    }
    out.busy = distribution(busy);
    out.cpu = distribution(cpu);
    out.firstTenth = distribution(first);
    out.lastTenth = distribution(last);
    out.cpuFirstTenth = distribution(cpuFirst);
    out.cpuLastTenth = distribution(cpuLast);
    return out;
}

// The input is a running CPU clock read at each feed, so a chunk's cost is the difference between
// neighbours: readings 10, 12, 15 give chunks of 2 and 3. Fewer than two readings give a default
// result.
ChunkTenths chunkCpuTenths(const std::vector<double> &cpuAtFeed)
{
    ChunkTenths out;
    if (cpuAtFeed.size() < 2)
        return out;
    std::vector<double> perChunk;
    perChunk.reserve(cpuAtFeed.size() - 1);
    for (size_t i = 1; i < cpuAtFeed.size(); ++i)
        perChunk.push_back(cpuAtFeed[i] - cpuAtFeed[i - 1]);
    out.chunks = int(perChunk.size());
    const auto tenth = std::max<std::ptrdiff_t>(1, std::ptrdiff_t(perChunk.size()) / 10);
    const auto mean = [](const std::vector<double> &values) {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0.0 : sum / double(values.size());
    };
    const auto begin = perChunk.begin();
    // Skips the opening chunk when there is another. With 50 chunks a tenth is 5: first takes
    // indexes 1 to 5, last takes 45 to 49. A single chunk serves as both.
    const std::vector<double> first(begin + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(perChunk.size()) - 1),
                                    begin +
                                        std::min<std::ptrdiff_t>(tenth + 1, std::ptrdiff_t(perChunk.size())));
    const std::vector<double> last(perChunk.end() - tenth, perChunk.end());
    out.first = distribution(first);
    out.last = distribution(last);
    out.firstMean = mean(first);
    out.lastMean = mean(last);
    return out;
}

QString formatChunkTenths(const ChunkTenths &t)
{
    // Each arg() replaces the lowest-numbered marker left, so these calls must stay in the order
    // of the text.
    return u"  UI thread CPU per chunk (its own clock, feed to feed, %1 chunks): first tenth median %2 ms, "
           u"mean "
           "%3 ms; last tenth median %4 ms, mean %5 ms; last over first: medians %6, means %7"_s.arg(t.chunks)
               .arg(t.first.median, 0, 'f', 2)
               .arg(t.firstMean, 0, 'f', 2)
               .arg(t.last.median, 0, 'f', 2)
               .arg(t.lastMean, 0, 'f', 2)
               .arg(t.medianRatio(), 0, 'f', 2)
               .arg(t.meanRatio(), 0, 'f', 2);
}

QString formatMs(double v)
{
    return QString::number(v, 'f', 2) + u" ms"_s;
}

namespace {

QString line(const QString &label, const Distribution &d)
{
    return label + u": median "_s + formatMs(d.median) + u", p95 "_s + formatMs(d.p95) + u", worst "_s +
           formatMs(d.worst);
}

} // namespace

QString formatSummary(const QString &title, const FrameSummary &s)
{
    QStringList lines;
    lines << title + u" ("_s + QString::number(s.frames) + u" frames)"_s;
    lines << line(u"  UI thread busy per frame"_s, s.busy) + u", over 16 ms: "_s +
                 QString::number(s.busyOver16);
    lines << line(u"  UI thread CPU per frame"_s, s.cpu) + u", over 16 ms: "_s + QString::number(s.cpuOver16);
    lines << line(u"  first 10 % of the answer"_s, s.firstTenth);
    lines << line(u"  last 10 % of the answer"_s, s.lastTenth);
    // A first median of zero, which an empty first tenth also gives, prints 0.00 and avoids the
    // division; medians of 4 and 6 ms print 1.50.
    const double ratio = s.cpuFirstTenth.median > 0 ? s.cpuLastTenth.median / s.cpuFirstTenth.median : 0;
    lines << line(u"  UI thread CPU, first 10 %"_s, s.cpuFirstTenth);
    lines << line(u"  UI thread CPU, last 10 %"_s, s.cpuLastTenth) + u", last over first (medians) "_s +
                 QString::number(ratio, 'f', 2);
    lines << u"  frames over 16 ms of UI thread CPU after the first: "_s +
                 QString::number(s.cpuOver16AfterFirst);
    return lines.join(u'\n');
}

} // namespace osvara::demo
