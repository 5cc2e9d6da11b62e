// Streaming cost: an answer of 25 to 200 KB fed in chunks of 20, 80 or 320 characters. After every
// chunk the full-rebuild path and the incremental path rebuild their tree, and md4c and cmark-gfm
// re-parse the whole prefix; md4c's single parse of the final text is the floor. Counters: total
// time per answer (the benchmark's own time), microseconds per chunk over the first and the last 10%
// of the chunks, and their ratio.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cmark-gfm.h>
#include <functional>
#include <map>
#include <md4c.h>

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
        for (int part = 1; out.size() < kilobytes * 1024; ++part)
            out += hostile ? sample : u"## Part "_s + QString::number(part) + u"\n\n"_s + sample + u"\n\n"_s;
        out.truncate(kilobytes * 1024);
    }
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

// Runs one stream; `step(end)` handles the chunk that ends at `end` (UTF-16 units, or bytes for the
// C parsers). Records per-chunk times of the first and last 10% of the chunks.
void streamChunks(benchmark::State &state, qsizetype total, qsizetype chunk,
                  const std::function<void(qsizetype)> &step, double &firstUs, double &lastUs)
{
    const qsizetype chunks = (total + chunk - 1) / chunk;
    const qsizetype tenth = std::max<qsizetype>(1, chunks / 10);
    qint64 firstNs = 0, lastNs = 0;
    QElapsedTimer timer;
    for (qsizetype i = 0; i < chunks; ++i) {
        const bool measured = i < tenth || i >= chunks - tenth;
        if (measured)
            timer.start();
        step(std::min(total, (i + 1) * chunk));
        if (measured)
            (i < tenth ? firstNs : lastNs) += timer.nsecsElapsed();
    }
    firstUs = double(firstNs) / 1e3 / double(tenth);
    lastUs = double(lastNs) / 1e3 / double(tenth);
    state.counters["chunks"] = double(chunks);
}

void runStream(benchmark::State &state, Engine engine, bool hostile)
{
    const int kilobytes = int(state.range(0));
    const qsizetype chunk = state.range(1);
    const QString &text = answer(hostile, kilobytes);
    const QByteArray utf8 = text.toUtf8();
    double firstUs = 0, lastUs = 0;
    for (auto _ : state) {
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
    }
    if (engine != Engine::md4cOnce) {
        state.counters["first10_us_per_chunk"] = firstUs;
        state.counters["last10_us_per_chunk"] = lastUs;
        state.counters["last_over_first"] = firstUs > 0 ? lastUs / firstUs : 0;
    }
}

void registerAll()
{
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
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
