// Highlighting cost per code block in Qt's JavaScript engine: highlight.js (bundled as the view runs
// it) and Prism with the same languages. The samples are the conformance test's fixtures; "python x20"
// is one long block.
#include "render/highlight_js_engine.h"
#include "render/highlight_markup.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the benchmark table. Its pointers refer to string literals, so a row can be handed to
// a benchmark by value; `repeat` joins the file's text to itself that many times.
struct Sample {
    const char *name;
    const char *language;
    const char *file;
    int repeat;
};

// main takes the first entry for the first-block benchmark, which is registered under the name
// python, so python has to stay at index 0.
constexpr Sample kSamples[] = {
    {"python", "python", "python.py", 1}, {"javascript", "javascript", "javascript.js", 1},
    {"cpp", "cpp", "cpp.cpp", 1},         {"html", "html", "xml.html", 1},
    {"sql", "sql", "sql.sql", 1},         {"python x20", "python", "python.py", 20},
};

// The samples directory comes from a build definition. A file that cannot be opened reads as empty
// text, which shows as 0 in the chars counter.
QString sampleCode(const Sample &s)
{
    QFile file(QStringLiteral(RILLMARK_HIGHLIGHT_SAMPLES) + u'/' + QString::fromLatin1(s.file));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).repeated(s.repeat);
}

QString prismScript()
{
    QFile file(QStringLiteral(RILLMARK_PRISM_BUNDLE));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Prism names some languages differently.
QString prismLanguage(const char *language)
{
    const QString name = QString::fromLatin1(language);
    return name == u"html"_s ? u"markup"_s : name;
}

// One engine shared by the HTML and rich text benchmarks, made on the first call. That call sits
// inside a timed loop, so the very first iteration also pays for loading it.
rillmark::HighlightJsEngine &hljs()
{
    static rillmark::HighlightJsEngine engine(std::chrono::seconds(60));
    return engine;
}

// The script has to be evaluated before `prismHighlight` can be read from the global object.
// `function` is declared after `engine` so that it is destroyed first, while the engine it belongs
// to still exists.
struct Prism {
    QJSEngine engine;
    QJSValue function;
    Prism()
    {
        engine.evaluate(prismScript());
        function = engine.globalObject().property(u"prismHighlight"_s);
    }
};

Prism &prism()
{
    static Prism p;
    return p;
}

// QString stores UTF-16, hence two bytes per unit: 1000 characters over 10 iterations count as
// 20000 bytes.
void setCounters(benchmark::State &state, const QString &code)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * code.size() * 2);
    state.counters["chars"] = double(code.size());
}

// The library call alone: code in, HTML out.
void HighlightJsHtml(benchmark::State &state, Sample s)
{
    const QString code = sampleCode(s);
    const QString language = QString::fromLatin1(s.language);
    for (auto _ : state)
        benchmark::DoNotOptimize(hljs().highlightHtml(code, language));
    setCounters(state, code);
}

void PrismHtml(benchmark::State &state, Sample s)
{
    const QString code = sampleCode(s);
    const QString language = prismLanguage(s.language);
    for (auto _ : state)
        benchmark::DoNotOptimize(prism().function.call({QJSValue(code), QJSValue(language)}));
    setCounters(state, code);
}

// What the view needs: the themed rich text of the block.
void HighlightJsRichText(benchmark::State &state, Sample s)
{
    const QString code = sampleCode(s);
    const QString language = QString::fromLatin1(s.language);
    const rillmark::SyntaxTheme theme = rillmark::SyntaxTheme::atomOneDark();
    for (auto _ : state) {
        // Both steps are timed: getting the engine's spans over `code`, then turning them into
        // markup. The sample text and the theme are prepared before the loop.
        auto spans = hljs().highlight(code, language);
        benchmark::DoNotOptimize(
            rillmark::highlightedRichText(code, std::get<rillmark::HighlightSpans>(spans), theme));
    }
    setCounters(state, code);
}

// Making an engine and loading the bundle, once per worker thread.
void HighlightJsLoad(benchmark::State &state)
{
    // Fetched once outside the loop, so getting the script is not timed. The engine is a local of
    // the loop body, so destroying it is.
    const QString script = rillmark::HighlightJsEngine::bundledScript();
    for (auto _ : state) {
        rillmark::HighlightJsEngine engine(std::chrono::seconds(60), script);
        benchmark::DoNotOptimize(engine.loaded());
    }
}

void PrismLoad(benchmark::State &state)
{
    const QString script = prismScript();
    for (auto _ : state) {
        QJSEngine engine;
        benchmark::DoNotOptimize(engine.evaluate(script));
    }
}

// The first block of a language also compiles that language's grammar.
void HighlightJsFirstBlock(benchmark::State &state, Sample s)
{
    const QString code = sampleCode(s);
    const QString language = QString::fromLatin1(s.language);
    const QString script = rillmark::HighlightJsEngine::bundledScript();
    for (auto _ : state) {
        // A new engine per iteration keeps the grammar uncompiled; the shared one from hljs()
        // would have it ready after one call. Building and destroying it happen with the clock
        // paused, which leaves the first highlight in the figure.
        state.PauseTiming();
        auto engine = std::make_unique<rillmark::HighlightJsEngine>(std::chrono::seconds(60), script);
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->highlightHtml(code, language));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Names are put together at run time, for example `HighlightJs/html/python x20`, and
    // registered before RunSpecifiedBenchmarks, which runs what is registered by then.
    for (const Sample &s : kSamples) {
        benchmark::RegisterBenchmark((std::string("HighlightJs/html/") + s.name).c_str(), HighlightJsHtml, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Prism/html/") + s.name).c_str(), PrismHtml, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("HighlightJs/richtext/") + s.name).c_str(),
                                     HighlightJsRichText, s)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("HighlightJs/load", HighlightJsLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Prism/load", PrismLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HighlightJs/first-block/python", HighlightJsFirstBlock, kSamples[0])
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
