// Streaming cost: an answer of 25 to 200 KB fed in chunks of 20, 80 or 320 characters. After every
// chunk the full-rebuild path and the incremental path rebuild their tree, and md4c and cmark-gfm
// re-parse the whole prefix; md4c's single parse of the final text is the floor. Counters: total
// time per answer (the benchmark's own time), microseconds per chunk over the first and the last 10%
// of the chunks, and their ratio.
// Long blocks (one table, list, code block or quote that grows for the whole answer) and adversarial
// text (random emphasis markers and backticks, fence lines of varying length, a table of many pipes)
// stream 60 KB in 20-character chunks beside md4c re-parsing the prefix per chunk; a 1 MB realistic
// answer streams against one md4c parse of the whole text. The minor page faults of the first and
// the last tenth are counted too (per iteration). Each adversarial stream is followed by the realistic
// answer of the same size, and their costs per KB compared within the run.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "samples/hostile_text.h"
#include "samples/repeated_answer.h"
#include "samples/sample_text.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cmark-gfm.h>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <map>
#include <md4c.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

QString readCorpus(const QString &name)
{
    QFile f(QStringLiteral(RILLMARK_CORPUS_DIR) + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The realistic answer: its sections repeated with numbered headings up to the size asked for.
// The hostile answer: the hostile sample repeated.
const QString &answer(bool hostile, int kilobytes)
{
    static std::map<std::pair<bool, int>, QString> cache;
    QString &out = cache[{hostile, kilobytes}];
    if (out.isEmpty()) {
        const QString sample = readCorpus(hostile ? u"hostile.md"_s : u"realistic.md"_s);
        const qsizetype size = qsizetype(kilobytes) * 1024;
        out = hostile ? rillmark::samples::RepeatedAnswer::repeated(sample, size)
                      : rillmark::samples::RepeatedAnswer::numberedParts(sample, size);
    }
    return out;
}

// One block that keeps growing, or text built to defeat the incremental path; 60 KB unless asked.
using Kind = rillmark::samples::SampleKind;

QString longBlock(Kind kind, int kilobytes)
{
    static std::map<std::pair<Kind, int>, QString> cache;
    QString &out = cache[{kind, kilobytes}];
    if (!out.isEmpty())
        return out;
    out = rillmark::samples::SampleText::make(kind, qsizetype(kilobytes) * 1024);
    return out;
}

int noBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}
int noSpan(MD_SPANTYPE, void *, void *)
{
    return 0;
}
int noText(MD_TEXTTYPE, const MD_CHAR *, MD_SIZE, void *)
{
    return 0;
}

void md4cParse(const QByteArray &utf8, qsizetype length)
{
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = noBlock;
    parser.leave_block = noBlock;
    parser.enter_span = noSpan;
    parser.leave_span = noSpan;
    parser.text = noText;
    benchmark::DoNotOptimize(md_parse(utf8.constData(), MD_SIZE(length), &parser, nullptr));
}

void cmarkParse(const QByteArray &utf8, qsizetype length)
{
    cmark_node *doc = cmark_parse_document(utf8.constData(), size_t(length), CMARK_OPT_DEFAULT);
    benchmark::DoNotOptimize(doc);
    cmark_node_free(doc);
}

enum class Engine { fullRebuild, incremental, md4cPerChunk, cmarkPerChunk, md4cOnce };

// The calling thread's CPU time: on a loaded machine, wall time per chunk mostly measures preemption.
qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Runs one stream; `step(end)` handles the chunk that ends at `end` (UTF-16 units, or bytes for the
// C parsers). Adds the CPU time per chunk of the first and last 10% of the chunks to the sums over
// the benchmark's iterations (one iteration alone is at the mercy of the machine's load). Each tenth
// is timed as a whole: the thread's CPU clock is a system call, and reading it around every chunk
// cost a fifth of a stream's time.
// The calling thread's minor page faults so far: memory the allocator maps afresh costs one each.
qint64 threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_minflt);
}

void streamChunks(benchmark::State &state, qsizetype total, qsizetype chunk,
                  const std::function<void(qsizetype)> &step, double &firstUs, double &lastUs)
{
    const qsizetype chunks = (total + chunk - 1) / chunk;
    const qsizetype tenth = std::max<qsizetype>(1, chunks / 10);
    qint64 firstNs = 0, lastNs = 0, firstFaults = 0, lastFaults = 0;
    for (qsizetype i = 0; i < chunks; ++i) {
        if (i == 0) {
            firstNs -= threadNs();
            firstFaults -= threadFaults();
        }
        if (i == chunks - tenth) {
            lastNs -= threadNs();
            lastFaults -= threadFaults();
        }
        step(std::min(total, (i + 1) * chunk));
        if (i == tenth - 1) {
            firstNs += threadNs();
            firstFaults += threadFaults();
        }
        if (i == chunks - 1) {
            lastNs += threadNs();
            lastFaults += threadFaults();
        }
    }
    firstUs += double(firstNs) / 1e3 / double(tenth);
    lastUs += double(lastNs) / 1e3 / double(tenth);
    state.counters["chunks"] = double(chunks);
    state.counters["first10_faults"] =
        benchmark::Counter(double(firstFaults), benchmark::Counter::kAvgIterations);
    state.counters["last10_faults"] =
        benchmark::Counter(double(lastFaults), benchmark::Counter::kAvgIterations);
}

// One stream of `text` in chunks of `chunk` through the incremental path; CPU ns of the thread.
qint64 streamOnce(const QString &text, qsizetype chunk)
{
    const qint64 start = threadNs();
    rillmark::IncrementalStream stream;
    for (qsizetype at = 0; at < text.size(); at += chunk)
        stream.append(QStringView(text).mid(at, chunk));
    benchmark::DoNotOptimize(stream.document().children().size());
    return threadNs() - start;
}

// `againstOnce`: each iteration also times one md4c parse of the whole text (the least of three) on
// the same thread right after the stream, so that the ratio of the two compares runs made under the
// same load; the separate md4c_once benchmark runs at another moment and swings on its own. It also
// streams each adversarial kind once after the answer, outside the benchmark's own time, and reports
// its cost per KB over the answer's from the same moments (`emphasis_over_answer`, ...).
void runStream(benchmark::State &state, Engine engine, bool hostile, bool againstOnce = false)
{
    const int kilobytes = int(state.range(0));
    const qsizetype chunk = state.range(1);
    const QString &text = answer(hostile, kilobytes);
    const QByteArray utf8 = text.toUtf8();
    double firstUs = 0, lastUs = 0;
    qint64 streamNs = 0, onceNs = 0;
    constexpr Kind kAdversarial[] = {Kind::emphasis, Kind::fences, Kind::pipes};
    qint64 adversarialNs[3] = {};
    for (auto _ : state) {
        const qint64 streamStart = threadNs();
        switch (engine) {
        case Engine::fullRebuild: {
            rillmark::FullRebuildStream stream;
            qsizetype at = 0;
            streamChunks(
                state, text.size(), chunk,
                [&](qsizetype end) {
                    stream.append(QStringView(text).mid(at, end - at));
                    at = end;
                },
                firstUs, lastUs);
            stream.finish();
            benchmark::DoNotOptimize(stream.document().children().size());
            break;
        }
        case Engine::incremental: {
            rillmark::IncrementalStream stream;
            qsizetype at = 0;
            streamChunks(
                state, text.size(), chunk,
                [&](qsizetype end) {
                    stream.append(QStringView(text).mid(at, end - at));
                    at = end;
                },
                firstUs, lastUs);
            stream.finish();
            benchmark::DoNotOptimize(stream.document().children().size());
            break;
        }
        case Engine::md4cPerChunk:
            streamChunks(
                state, utf8.size(), chunk, [&](qsizetype end) { md4cParse(utf8, end); }, firstUs, lastUs);
            break;
        case Engine::cmarkPerChunk:
            streamChunks(
                state, utf8.size(), chunk, [&](qsizetype end) { cmarkParse(utf8, end); }, firstUs, lastUs);
            break;
        case Engine::md4cOnce:
            md4cParse(utf8, utf8.size());
            break;
        }
        if (againstOnce) {
            streamNs += threadNs() - streamStart;
            qint64 least = 0;
            for (int i = 0; i < 3; ++i) {
                const qint64 start = threadNs();
                md4cParse(utf8, utf8.size());
                const qint64 spent = threadNs() - start;
                least = i == 0 ? spent : std::min(least, spent);
            }
            onceNs += least;
            state.PauseTiming();
            for (int k = 0; k < 3; ++k)
                adversarialNs[k] += streamOnce(longBlock(kAdversarial[k], 60), chunk);
            state.ResumeTiming();
        }
    }
    if (againstOnce && onceNs > 0)
        state.counters["over_md4c_once"] = double(streamNs) / double(onceNs);
    if (againstOnce && streamNs > 0) {
        for (int k = 0; k < 3; ++k) {
            const double perUnit = double(adversarialNs[k]) / double(longBlock(kAdversarial[k], 60).size());
            state.counters[std::string(rillmark::samples::SampleText::name(kAdversarial[k])) +
                           "_over_answer"] = perUnit / (double(streamNs) / double(text.size()));
        }
    }
    if (engine != Engine::md4cOnce) {
        firstUs /= double(state.iterations());
        lastUs /= double(state.iterations());
        state.counters["first10_us_per_chunk"] = firstUs;
        state.counters["last10_us_per_chunk"] = lastUs;
        state.counters["last_over_first"] = firstUs > 0 ? lastUs / firstUs : 0;
    }
}

// `againstRealistic`: each iteration also streams the realistic answer of the same size on the same
// thread right after, and the ratio of the two costs per KB is reported (`over_realistic`): taken from
// streams a few milliseconds apart, it holds under a load that moves the two benchmarks' own times
// apart by more than the engine does.
void runLongBlock(benchmark::State &state, Kind kind, bool md4c, bool againstRealistic = false)
{
    const QString text = longBlock(kind, int(state.range(0)));
    const qsizetype chunk = state.range(1);
    const QByteArray utf8 = text.toUtf8();
    const QString &realistic = answer(false, int(state.range(0)));
    double firstUs = 0, lastUs = 0;
    qint64 kindNs = 0, realisticNs = 0;
    for (auto _ : state) {
        if (md4c) {
            streamChunks(
                state, utf8.size(), chunk, [&](qsizetype end) { md4cParse(utf8, end); }, firstUs, lastUs);
            continue;
        }
        const qint64 start = threadNs();
        rillmark::IncrementalStream stream;
        qsizetype at = 0;
        streamChunks(
            state, text.size(), chunk,
            [&](qsizetype end) {
                stream.append(QStringView(text).mid(at, end - at));
                at = end;
            },
            firstUs, lastUs);
        benchmark::DoNotOptimize(stream.document().children().size());
        if (againstRealistic) {
            kindNs += threadNs() - start;
            // Outside the benchmark's own time, which stays the adversarial stream's.
            state.PauseTiming();
            realisticNs += streamOnce(realistic, chunk);
            state.ResumeTiming();
        }
    }
    if (againstRealistic && realisticNs > 0)
        state.counters["over_realistic"] =
            double(kindNs) / double(text.size()) / (double(realisticNs) / double(realistic.size()));
    firstUs /= double(state.iterations());
    lastUs /= double(state.iterations());
    state.counters["first10_us_per_chunk"] = firstUs;
    state.counters["last10_us_per_chunk"] = lastUs;
    state.counters["last_over_first"] = firstUs > 0 ? lastUs / firstUs : 0;
    state.counters["us_per_KB"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A kind of text that models write and line-by-line streaming finds hard, of the size asked for,
// streamed in chunks; each iteration also streams the realistic answer of the same size right after
// (outside the benchmark's own time), and `over_realistic` is the ratio of their costs per KB.
void runHostile(benchmark::State &state, rillmark::samples::HostileKind kind)
{
    using rillmark::samples::HostileText;
    static std::map<std::pair<rillmark::samples::HostileKind, int>, QString> cache;
    const int kilobytes = int(state.range(0));
    QString &text = cache[{kind, kilobytes}];
    if (text.isEmpty())
        text = HostileText::make(kind, qsizetype(kilobytes) * 1024);
    const qsizetype chunk = state.range(1);
    const QString &realistic = answer(false, kilobytes);
    qint64 kindNs = 0, realisticNs = 0;
    for (auto _ : state) {
        kindNs += streamOnce(text, chunk);
        state.PauseTiming();
        realisticNs += streamOnce(realistic, chunk);
        state.ResumeTiming();
    }
    if (realisticNs > 0)
        state.counters["over_realistic"] =
            double(kindNs) / double(text.size()) / (double(realisticNs) / double(realistic.size()));
    state.counters["us_per_KB"] = double(kindNs) / 1e3 / double(state.iterations()) / double(kilobytes);
}

void registerAll()
{
    for (auto kind : rillmark::samples::HostileText::kinds) {
        const std::string label =
            std::string("hostile_kind/") + rillmark::samples::HostileText::name(kind) + "/incremental";
        benchmark::RegisterBenchmark(label.c_str(), [kind](benchmark::State &s) { runHostile(s, kind); })
            ->Unit(benchmark::kMillisecond)
            ->ArgNames({"KB", "chunk"})
            ->Args({10, 20})
            ->Args({100, 20})
            ->Args({100, 64})
            ->Args({1024, 20});
    }
    for (Kind kind :
         {Kind::table, Kind::list, Kind::code, Kind::quote, Kind::emphasis, Kind::fences, Kind::pipes}) {
        for (bool md4c : {false, true}) {
            const std::string label = std::string(kind >= Kind::emphasis ? "adversarial/" : "long_block/") +
                                      rillmark::samples::SampleText::name(kind) +
                                      (md4c ? "/md4c_per_chunk" : "/incremental");
            benchmark::RegisterBenchmark(label.c_str(),
                                         [kind, md4c](benchmark::State &s) {
                                             runLongBlock(s, kind, md4c, !md4c && kind >= Kind::emphasis);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->ArgNames({"KB", "chunk"})
                ->Args({60, 20});
        }
    }
    for (auto engine : {Engine::incremental, Engine::md4cOnce})
        benchmark::RegisterBenchmark(
            engine == Engine::md4cOnce ? "megabyte/md4c_once" : "megabyte/incremental",
            [engine](benchmark::State &s) { runStream(s, engine, false, engine == Engine::incremental); })
            ->Unit(benchmark::kMillisecond)
            ->ArgNames({"KB", "chunk"})
            ->Args({1024, 20});

    const std::pair<const char *, Engine> engines[] = {{"full_rebuild", Engine::fullRebuild},
                                                       {"incremental", Engine::incremental},
                                                       {"md4c_per_chunk", Engine::md4cPerChunk},
                                                       {"cmark_gfm_per_chunk", Engine::cmarkPerChunk},
                                                       {"md4c_once", Engine::md4cOnce}};
    for (bool hostile : {false, true}) {
        for (const auto &[name, engine] : engines) {
            const std::string label = std::string(hostile ? "hostile/" : "realistic/") + name;
            auto *b =
                benchmark::RegisterBenchmark(label.c_str(), [engine = engine, hostile](benchmark::State &s) {
                    runStream(s, engine, hostile);
                });
            b->Unit(benchmark::kMillisecond)->ArgNames({"KB", "chunk"});
            if (engine == Engine::fullRebuild)
                b->Iterations(1);
            for (int kb : {25, 50, 100, 200})
                for (int chunk : {20, 80, 320})
                    b->Args({kb, chunk});
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The allocator keeps the memory a stream frees. With glibc's default policy the memory one
    // iteration frees is given back to the system and faulted in again by the next, at places that
    // depend on what ran before: after the other kinds, the pipes' last tenth took 17.5 page faults per
    // iteration (0.6 alone) and twice the CPU time of its first, for the same instructions.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
