// rillmark-demo: streams a long fixture answer into the Rillmark view at a fixed chunk rate and prints
// the time spent per frame on the UI thread (the render loop runs on that thread): median, worst,
// and the mean of the first and last tenth of the frames.
#include "render/rillmark_document.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

// Pulls in the statically linked plugin of the QML module, which the scene's import of Rillmark
// relies on.
Q_IMPORT_QML_PLUGIN(RillmarkPlugin)

using namespace Qt::StringLiterals;

namespace {

// The root has to be a Window, since main() casts it to QQuickWindow and reads the document
// through its alias. The contentY binding keeps the end of the growing answer in sight. The
// visible range is given in the view's own coordinates: at view height 1500, contentHeight is
// 1540, contentY 640, and the range runs from 620 to 1520.
const QByteArray kScene = R"(
import QtQuick
import Rillmark
Window {
    id: window
    width: 900; height: 900
    visible: true
    color: "#16181C"
    property alias document: view.document
    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: view.height + 40
        contentY: Math.max(0, contentHeight - height)
        Rillmark {
            id: view; x: 20; y: 20; width: window.width - 40; useMarkdown: false
            visibleTop: flick.contentY - y
            visibleBottom: flick.contentY - y + flick.height
        }
    }
}
)";

// Repeats the file under numbered headings and cuts the result at exactly kb * 1024 UTF-16 units,
// even in the middle of a construct. The heading makes the loop end for an empty file too. A file
// that can't be opened gives an empty text.
QString fixture(const QString &path, int kb)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString piece = QString::fromUtf8(file.readAll());
    QString text;
    int n = 0;
    while (text.size() < kb * 1024)
        text += u"\n\n## Part "_s + QString::number(++n) + u"\n\n"_s + piece;
    return text.left(kb * 1024);
}

// Mean over the half-open range from..to; an empty range gives 0 instead of a division by zero.
double mean(const std::vector<double> &v, size_t from, size_t to)
{
    if (to <= from)
        return 0;
    return std::accumulate(v.begin() + qsizetype(from), v.begin() + qsizetype(to), 0.0) / double(to - from);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before Qt Quick chooses its render loop. The basic loop renders on the GUI
    // thread, so the frame handlers and the feeder below share their variables without locks.
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(u"fixture"_s, u"Markdown file repeated up to the size"_s);
    QCommandLineOption kbOption(u"kb"_s, u"answer size in KB (100)"_s, u"kb"_s, u"100"_s);
    QCommandLineOption chunkOption(u"chunk"_s, u"characters per chunk (80)"_s, u"n"_s, u"80"_s);
    QCommandLineOption rateOption(u"rate"_s, u"chunks per second (50)"_s, u"n"_s, u"50"_s);
    parser.addOptions({kbOption, chunkOption, rateOption});
    parser.process(app);
    if (parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "usage: rillmark-demo [--kb N] [--chunk N] [--rate N] fixture.md\n");
        return 2;
    }
    const QString answer = fixture(parser.positionalArguments().first(), parser.value(kbOption).toInt());
    // Text that is not a number reads as 0. The lower bound of 1 keeps the feeder advancing and
    // the interval's division valid.
    const int chunk = std::max(1, parser.value(chunkOption).toInt());
    const int rate = std::max(1, parser.value(rateOption).toInt());

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.loadData(kScene);
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(window->property("document"));
    doc->setAnimate(true);

    std::vector<double> frames;
    std::vector<double> works;
    double pendingWork = 0; // chunk handling since the last frame
    QElapsedTimer frameClock;
    QObject::connect(window, &QQuickWindow::beforeFrameBegin, window, [&] { frameClock.start(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterFrameEnd, window, [&] {
        // Chunk work done since the last frame is charged to this one. Two ticks of 3 and 2 ms
        // before a frame of 4 ms record 9 in frames and 5 in works.
        frames.push_back(double(frameClock.nsecsElapsed()) / 1e6 + pendingWork);
        works.push_back(pendingWork);
        pendingWork = 0;
    }, Qt::DirectConnection);

    qsizetype at = 0;
    QTimer feeder;
    // Whole milliseconds: 50 per second gives 20 ms, 60 gives 16 ms, and a rate above 1000 gives
    // 0, which fires as often as the event loop allows.
    feeder.setInterval(1000 / rate);
    QObject::connect(&feeder, &QTimer::timeout, &app, [&] {
        QElapsedTimer work;
        work.start();
        if (at < answer.size()) {
            doc->append(answer.mid(at, chunk));
            // May step past the end, as mid() shortens the last chunk; the next tick then finishes
            // the document.
            at += chunk;
            doc->flush();
        } else {
            doc->finish();
            doc->flush();
            feeder.stop();
            // The delay lets frames that follow the finish still be drawn and counted.
            QTimer::singleShot(500, &app, &QGuiApplication::quit);
        }
        pendingWork += double(work.nsecsElapsed()) / 1e6;
        // Asks for a frame after every tick, so the work just added is recorded even if the chunk
        // changed nothing on screen.
        window->update();
    });
    feeder.start();
    app.exec();

    // Without a frame there is no median or worst value to read.
    if (frames.empty())
        return 1;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    // At least one frame, so short runs still have both ends: 250 frames compare 0..25 with
    // 225..250, and 7 frames compare the first with the last.
    const size_t tenth = std::max<size_t>(1, frames.size() / 10);
    std::printf("answer %lld chars, %d per chunk, %d chunks/s, %zu frames, %d blocks\n",
                static_cast<long long>(answer.size()), chunk, rate, frames.size(), doc->count());
    // With an even number of frames the median is the upper of the two middle values.
    std::printf("UI thread per frame: median %.2f ms, worst %.2f ms, over 16 ms: %zu\n", sorted[sorted.size() / 2],
                sorted.back(), size_t(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; })));
    std::printf("of which chunk handling (parse, model, delegates): first tenth %.2f ms, last tenth %.2f ms\n",
                mean(works, 0, tenth), mean(works, works.size() - tenth, works.size()));
    std::printf("mean of first tenth %.2f ms, last tenth %.2f ms\n", mean(frames, 0, tenth),
                mean(frames, frames.size() - tenth, frames.size()));
    return 0;
}
