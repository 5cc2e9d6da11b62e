// Cost of cleaning a streamed answer (the demo's 100 KB answer in chunks of 20, 80 or 320
// characters): line by line over the new lines only (MarkdownSanitizer, the view's path) against
// cleaning the whole text again on every chunk. Counters: microseconds per chunk over the first and
// the last 10% of the chunks.
#include "feature/chat/view/markdown_sanitizer.h"
#include "feature/chat/view/markdown_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString &answer()
{
    static const QString text = [] {
        QFile f(QStringLiteral(OSVARA_DEMO_ANSWER));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    return text;
}

template <typename Clean> void stream(benchmark::State &state, Clean clean)
{
    const QString &text = answer();
    const qsizetype chunk = state.range(0);
    double first = 0, last = 0;
    for (auto _ : state) {
        const qsizetype chunks = (text.size() + chunk - 1) / chunk;
        const qsizetype tenth = std::max<qsizetype>(1, chunks / 10);
        first = last = 0;
        osvara::chat::MarkdownSanitizer sanitizer;
        QElapsedTimer clock;
        for (qsizetype i = 1; i <= chunks; ++i) {
            const QString prefix = text.left(i * chunk);
            clock.start();
            benchmark::DoNotOptimize(clean(sanitizer, prefix));
            const double us = double(clock.nsecsElapsed()) / 1e3;
            if (i <= tenth)
                first += us / double(tenth);
            if (i > chunks - tenth)
                last += us / double(tenth);
        }
    }
    state.counters["first_us"] = first;
    state.counters["last_us"] = last;
}

void lineByLine(benchmark::State &state)
{
    stream(state, [](osvara::chat::MarkdownSanitizer &s, const QString &t) { return s.clean(t, true); });
}
void wholeText(benchmark::State &state)
{
    stream(state, [](osvara::chat::MarkdownSanitizer &, const QString &t) {
        return osvara::chat::sanitizeMarkdownText(t, true);
    });
}
BENCHMARK(lineByLine)
    ->ArgName("chunk")
    ->Arg(20)
    ->Arg(80)
    ->Arg(320)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(wholeText)->ArgName("chunk")->Arg(80)->Arg(320)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
