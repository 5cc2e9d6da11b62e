// Cost of the view's block model while an answer streams: the realistic answer of 25 to 200 KB fed
// in chunks of 20, 80 or 320 characters, one model rebuild per chunk (as at 50 chunks per second,
// each chunk gets its own frame). Counters: microseconds per chunk over the first and the last 10%
// of the chunks, and their ratio.
#include "render/rillmark_document.h"
#include "samples/repeated_answer.h"
#include "samples/sample_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

Q_IMPORT_QML_PLUGIN(RillmarkPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString &answer(int kilobytes)
{
    static std::map<int, QString> cache;
    QString &out = cache[kilobytes];
    if (out.isEmpty()) {
        QFile f(QStringLiteral(RILLMARK_CORPUS_DIR) + u"/realistic.md"_s);
        const QString sample = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        out = rillmark::samples::RepeatedAnswer::numberedParts(sample, qsizetype(kilobytes) * 1024);
    }
    return out;
}

// Microseconds per chunk over the first and the last tenth of a stream's chunks, reported as the
// counters first_us, last_us and their ratio.
class TenthsClock {
public:
    explicit TenthsClock(qsizetype chunks) : _chunks(chunks), _tenth(std::max<qsizetype>(1, chunks / 10)) {}
    void start() { _clock.start(); }
    // After chunk `i` is done.
    void stop(qsizetype i)
    {
        const double us = double(_clock.nsecsElapsed()) / 1e3;
        if (i < _tenth)
            _first += us / double(_tenth);
        if (i >= _chunks - _tenth)
            _last += us / double(_tenth);
    }
    void report(benchmark::State &state) const
    {
        state.counters["first_us"] = _first;
        state.counters["last_us"] = _last;
        state.counters["last/first"] = _first > 0 ? _last / _first : 0;
    }

private:
    qsizetype _chunks;
    qsizetype _tenth;
    double _first = 0;
    double _last = 0;
    QElapsedTimer _clock;
};

void streamIntoModel(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    const qsizetype chunk = state.range(1);
    TenthsClock tenths(0);
    for (auto _ : state) {
        rillmark::RillmarkDocument doc;
        doc.setAnimate(true);
        const qsizetype chunks = (text.size() + chunk - 1) / chunk;
        tenths = TenthsClock(chunks);
        for (qsizetype i = 0; i < chunks; ++i) {
            tenths.start();
            doc.append(text.mid(i * chunk, chunk));
            doc.flush();
            tenths.stop(i);
        }
        doc.finish();
        doc.flush();
        benchmark::DoNotOptimize(doc.count());
    }
    tenths.report(state);
}

BENCHMARK(streamIntoModel)
    ->ArgNames({"KB", "chunk"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ArgsProduct({{25, 50, 100, 200}, {20, 80, 320}});

// One block that grows for a 60 KB answer: a table, a list, a code block, a quote (as in the engine's
// benchmark), one model rebuild per 20-character chunk.
QString longBlock(int kind)
{
    return rillmark::samples::SampleText::make(rillmark::samples::SampleText::kinds.at(size_t(kind)),
                                               60 * 1024);
}

void streamLongBlock(benchmark::State &state)
{
    const QString text = longBlock(int(state.range(0)));
    const qsizetype chunk = 20;
    TenthsClock tenths(0);
    for (auto _ : state) {
        rillmark::RillmarkDocument doc;
        const qsizetype chunks = (text.size() + chunk - 1) / chunk;
        tenths = TenthsClock(chunks);
        for (qsizetype i = 0; i < chunks; ++i) {
            tenths.start();
            doc.append(text.mid(i * chunk, chunk));
            doc.flush();
            tenths.stop(i);
        }
        benchmark::DoNotOptimize(doc.count());
    }
    tenths.report(state);
}

BENCHMARK(streamLongBlock)
    ->ArgName("table_list_code_quote")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->DenseRange(0, 3);

// The same blocks streamed into the view itself (offscreen, nothing drawn) in 80-character chunks:
// the block model, the bindings and the rich-text layout of the views per chunk. A long quote's
// paragraph with its pieces (1: the view's piece length; more: that length) and as one text (0).
void streamLongBlockIntoView(benchmark::State &state)
{
    const QString text = longBlock(int(state.range(0)));
    const qsizetype chunk = 80;
    TenthsClock tenths(0);
    for (auto _ : state) {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport Rillmark\n"
                                            "Rillmark { width: 720; useMarkdown: false }"),
                          QUrl(u"qrc:/bench/View.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        auto *view = qobject_cast<QQuickItem *>(object.get());
        if (!view) {
            state.SkipWithError(component.errorString().toUtf8().constData());
            return;
        }
        if (state.range(1) == 0)
            view->setProperty("textPieceLength", std::numeric_limits<int>::max());
        else if (state.range(1) > 1)
            view->setProperty("textPieceLength", int(state.range(1)));
        QQuickWindow window;
        window.resize(760, 900);
        view->setParentItem(window.contentItem());
        auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
        const qsizetype chunks = (text.size() + chunk - 1) / chunk;
        tenths = TenthsClock(chunks);
        for (qsizetype i = 0; i < chunks; ++i) {
            tenths.start();
            doc->append(text.mid(i * chunk, chunk));
            doc->flush();
            QCoreApplication::processEvents();
            tenths.stop(i);
        }
        benchmark::DoNotOptimize(doc->count());
    }
    tenths.report(state);
}

BENCHMARK(streamLongBlockIntoView)
    ->ArgNames({"table_list_code_quote", "pieces"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({3, 3000})
    ->Args({3, 1500})
    ->Args({3, 0});

// Views made for finished blocks: a view told no visible part makes every block at once, here 200
// paragraphs or 200 headings (each a block slot, its block view and the rich text's pieces), no
// drawing. Counter: microseconds per block.
void makeBlockViews(benchmark::State &state)
{
    QString text;
    for (int n = 0; n < 200; ++n)
        text += (state.range(0) == 1 ? u"### Heading "_s : u"Paragraph "_s) + QString::number(n) +
                u" says a few *words* with `code` and a [link](https://example.com) in it.\n\n"_s;
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport Rillmark\n"
                                        "Rillmark { width: 720; useMarkdown: false }"),
                      QUrl(u"qrc:/bench/Blocks.qml"_s));
    QQuickWindow window;
    window.resize(760, 900);
    double perBlockUs = 0;
    for (auto _ : state) {
        std::unique_ptr<QObject> object(component.create());
        auto *view = qobject_cast<QQuickItem *>(object.get());
        if (!view) {
            state.SkipWithError(component.errorString().toUtf8().constData());
            return;
        }
        view->setParentItem(window.contentItem());
        auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
        QElapsedTimer clock;
        clock.start();
        doc->setText(text);
        doc->flush();
        QCoreApplication::processEvents();
        perBlockUs = double(clock.nsecsElapsed()) / 1000.0 / std::max(1, doc->count());
        benchmark::DoNotOptimize(doc->count());
        object.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["per_block_us"] = perBlockUs;
}

BENCHMARK(makeBlockViews)->ArgName("heading")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The completion: the whole answer parsed again unrepaired and its rows compared with the streamed
// ones (rows drawn alike are kept without being built again).
void completeAnswer(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        rillmark::RillmarkDocument doc;
        for (qsizetype i = 0; i < text.size(); i += 80) {
            doc.append(text.mid(i, 80));
            doc.flush();
        }
        state.ResumeTiming();
        doc.finish();
        doc.flush();
        benchmark::DoNotOptimize(doc.count());
    }
}

BENCHMARK(completeAnswer)
    ->ArgName("KB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(25)
    ->Arg(100)
    ->Arg(200);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
