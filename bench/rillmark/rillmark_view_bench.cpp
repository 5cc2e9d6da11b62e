// Cost of the view's block model while an answer streams: the realistic answer of 25 to 200 KB fed
// in chunks of 20, 80 or 320 characters, one model rebuild per chunk (as at 50 chunks per second,
// each chunk gets its own frame). Counters: microseconds per chunk over the first and the last 10%
// of the chunks, their ratio, and the median chunk, in wall and in CPU time.
#include "app/window_update_delay.h"
#include "render/rillmark_document.h"
#include "samples/repeated_answer.h"
#include "samples/sample_text.h"
#include "window_frames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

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

// The calling thread's CPU time in microseconds.
double threadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Microseconds per chunk over the first and the last tenth of a stream's chunks and over all of
// them at the median, in wall time (first_us, last_us, their ratio, median_us) and in the thread's
// CPU time (the same with _cpu): on a loaded machine the wall time holds the waits for a core too.
class TenthsClock {
public:
    explicit TenthsClock(qsizetype chunks) : _chunks(chunks), _tenth(std::max<qsizetype>(1, chunks / 10))
    {
        _wall.all.reserve(size_t(chunks));
        _cpu.all.reserve(size_t(chunks));
    }
    void start()
    {
        _clock.start();
        _cpuStart = threadCpuUs();
    }
    // After chunk `i` is done.
    void stop(qsizetype i)
    {
        add(_wall, i, double(_clock.nsecsElapsed()) / 1e3);
        add(_cpu, i, threadCpuUs() - _cpuStart);
    }
    void report(benchmark::State &state)
    {
        report(state, _wall, "");
        report(state, _cpu, "_cpu");
    }

private:
    struct Figures {
        double first = 0;
        double last = 0;
        std::vector<double> all;
    };
    void add(Figures &figures, qsizetype i, double us) const
    {
        figures.all.push_back(us);
        if (i < _tenth)
            figures.first += us / double(_tenth);
        if (i >= _chunks - _tenth)
            figures.last += us / double(_tenth);
    }
    static void report(benchmark::State &state, Figures &figures, const std::string &suffix)
    {
        state.counters["first" + suffix + "_us"] = figures.first;
        state.counters["last" + suffix + "_us"] = figures.last;
        state.counters["last/first" + suffix] = figures.first > 0 ? figures.last / figures.first : 0;
        if (!figures.all.empty()) {
            const auto middle = figures.all.begin() + std::ptrdiff_t(figures.all.size() / 2);
            std::nth_element(figures.all.begin(), middle, figures.all.end());
            state.counters["median" + suffix + "_us"] = *middle;
        }
    }

    qsizetype _chunks;
    qsizetype _tenth;
    Figures _wall;
    Figures _cpu;
    QElapsedTimer _clock;
    double _cpuStart = 0;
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

// Every item under `from` (itself included) named `objectName`.
QList<QQuickItem *> named(QQuickItem *from, const QString &objectName)
{
    QList<QQuickItem *> out;
    if (from->objectName() == objectName)
        out << from;
    const QList<QQuickItem *> children = from->childItems();
    for (QQuickItem *child : children)
        out << named(child, objectName);
    return out;
}

// The first Text under `from` whose text holds `words`.
QQuickItem *textHolding(QQuickItem *from, const QString &words)
{
    if (from->inherits("QQuickText") && from->property("text").toString().contains(words))
        return from;
    const QList<QQuickItem *> children = from->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = textHolding(child, words))
            return found;
    return nullptr;
}

// Why the view does not show all of `text` (a sample of `kind`), or nothing when it does: a table's
// body rows and a list's items (nested ones too) are counted, and some Text must hold the words that
// number the text's last whole line ("step 742", "value1405"), placed at least 10 px per line of the
// text down the view (a view not laid out leaves it at the top).
QString missingFromView(rillmark::samples::SampleKind kind, const QString &text, QQuickItem *view)
{
    using rillmark::samples::SampleKind;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    const auto linesMatching = [&lines](const QRegularExpression &pattern) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const QString &l) { return pattern.match(l).hasMatch(); });
    };
    QString out;
    if (kind == SampleKind::table) {
        // The header is a row as well; the delimiter row is not one.
        const qsizetype want = linesMatching(QRegularExpression(u"^\\|"_s)) - 2;
        const qsizetype made = named(view, u"tableRow"_s).size() - 1;
        if (made != want)
            out += u"%1 of %2 table rows made. "_s.arg(made).arg(want);
    } else if (kind == SampleKind::list) {
        const qsizetype want = linesMatching(QRegularExpression(u"^\\s*- "_s));
        const qsizetype made = named(view, u"listMarker"_s).size();
        if (made != want)
            out += u"%1 of %2 list items made. "_s.arg(made).arg(want);
    }
    const QString whole = text.left(text.lastIndexOf(u'\n'));
    const QString last = whole.mid(whole.lastIndexOf(u'\n') + 1);
    const QString words =
        QRegularExpression(u"(step|item|point|value|line) ?[0-9]+"_s).match(last).captured(0);
    QQuickItem *holder = words.isEmpty() ? nullptr : textHolding(view, words);
    if (!holder)
        return out + u"No text holds \"%1\" of the last whole line."_s.arg(words);
    const qreal bottom = holder->mapToItem(view, QPointF(0, holder->height())).y();
    const qreal least = 10.0 * qreal(lines.size());
    if (bottom < least)
        out += u"The last whole line ends %1 px down the view, above %2 px."_s.arg(bottom).arg(least);
    return out;
}

// The same blocks streamed into the view itself in 80-character chunks, in a shown window (offscreen)
// that draws a frame after every chunk: the block model, the bindings, the views the frame makes and
// places, the rich-text layout and the drawing per chunk. At the end the window draws until the view
// shows the whole text (settle_frames: the frames that took), else the run fails. A long quote's
// paragraph with its pieces (1: the view's piece length; more: that length) and as one text (0).
void streamLongBlockIntoView(benchmark::State &state)
{
    const auto kind = rillmark::samples::SampleText::kinds.at(size_t(state.range(0)));
    const QString text = longBlock(int(state.range(0)));
    const qsizetype chunk = 80;
    TenthsClock tenths(0);
    quint64 settleFrames = 0;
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
        WindowFrames frames(window);
        window.show();
        if (!frames.next()) {
            state.SkipWithError("The window drew no frame.");
            return;
        }
        auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(view->property("document"));
        const qsizetype chunks = (text.size() + chunk - 1) / chunk;
        tenths = TenthsClock(chunks);
        for (qsizetype i = 0; i < chunks; ++i) {
            tenths.start();
            doc->append(text.mid(i * chunk, chunk));
            doc->flush();
            const bool drawn = frames.next();
            tenths.stop(i);
            if (!drawn) {
                state.SkipWithError("The window drew no frame after a chunk.");
                return;
            }
        }
        // A few more frames than the largest backlog could need, then the view must show it all.
        const quint64 streamed = frames.swapped();
        QString missing = missingFromView(kind, text, view);
        while (!missing.isEmpty() && frames.swapped() - streamed < 2000 && frames.next())
            missing = missingFromView(kind, text, view);
        settleFrames = frames.swapped() - streamed;
        if (!missing.isEmpty()) {
            state.SkipWithError(missing.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(doc->count());
    }
    tenths.report(state);
    state.counters["settle_frames"] = double(settleFrames);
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
// paragraphs or 200 headings (each a block slot, its block view and the rich text's pieces), placed
// and drawn in the window's next frame. Counter: microseconds per block.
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
    WindowFrames frames(window);
    window.show();
    if (!frames.next()) {
        state.SkipWithError("The window drew no frame.");
        return;
    }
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
        const bool drawn = frames.next();
        perBlockUs = double(clock.nsecsElapsed()) / 1000.0 / std::max(1, doc->count());
        // Every block's text stands in the view, the last one's below all the others.
        const QList<QQuickItem *> texts = named(view, u"blockText"_s);
        const qreal lastY = texts.isEmpty() ? 0 : texts.last()->mapToItem(view, QPointF()).y();
        if (!drawn || texts.size() != 200 || !textHolding(view, u"199 says"_s) || lastY < 199 * 20.0) {
            state.SkipWithError(qPrintable(u"%1 block texts made, the last at %2 px%3."_s.arg(texts.size())
                                               .arg(lastY)
                                               .arg(drawn ? QString() : u", no frame drawn"_s)));
            return;
        }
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
    // A frame asked for is drawn at the next turn of the event loop, not 5 ms later, so a chunk's time
    // is its work and not the platform's wait before an update.
    osvara::app::deliverWindowUpdatesWithoutDelay();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
