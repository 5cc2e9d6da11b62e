// A measured demo of Discover: 2,000 agents and 2,000 skills on the Discover page, searched letter by
// letter and erased again, one step per frame. For every step it times the UI thread from the change
// to the end of the frame that shows it and prints the median and the slowest frame, and the UI
// thread's own CPU time per step, which other work on a shared machine does not inflate. Run under
// Xvfb (xcb) or offscreen. Exits with 2 while any frame is over 16 ms. With OSVARA_DEMO_SHOTS set to
// a folder it also saves the home and the results for "mail" there, grabbed outside the timed steps.
#include "app/window_update_delay.h"
#include "core/json/json_text.h"
#include "discover_storefront.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/view/discover_page_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>

Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_StorePlugin)

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;

namespace {

qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The CPU time of the threads that draw: the scene graph's render thread and the software
// rasteriser's workers (Mesa's llvmpipe), from each thread's scheduler statistics.
qint64 drawingCpuNanoseconds()
{
    qint64 sum = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll();
        if (!name.startsWith("QSGRenderThread") && !name.startsWith("llvmpipe"))
            continue;
        QFile stat(tasks.filePath(task + u"/schedstat"_s));
        if (stat.open(QIODevice::ReadOnly))
            sum += stat.readAll().split(' ').value(0).toLongLong();
    }
    return sum;
}

double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

qint64 monotonicNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// When a step's change, its update request and its polish happened, on the GUI thread.
struct StepTimes {
    qint64 start = 0, changed = 0, updateRequest = 0, polished = 0;
};

// When a frame synchronised, rendered and swapped, on the render thread, and the last step
// applied before its synchronisation (-1 when it was not synchronised after any).
struct FrameTimes {
    qint64 step = -1;
    qint64 syncStart = 0, syncEnd = 0, rendered = 0, swapped = 0;
};

// Notes when the window's update request arrives (the platform delays it a few milliseconds).
class UpdateRequestWatch : public QObject {
public:
    explicit UpdateRequestWatch(std::function<void()> seen) : _seen(std::move(seen)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            _seen();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _seen;
};

struct FrameFigures {
    double median = 0, worst = 0;
    qsizetype over = 0;
};

FrameFigures figuresOf(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    FrameFigures f;
    if (ns.isEmpty())
        return f;
    f.median = ns.at(ns.size() / 2) / 1e6;
    f.worst = ns.last() / 1e6;
    f.over = std::count_if(ns.begin(), ns.end(), [](qint64 v) { return v > 16'000'000; });
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a session bus the first D-Bus use forks dbus-launch, after which the first write to
    // every page faults: a cost of a bare Xvfb session that a desktop with its bus never pays.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    osvara::app::deliverWindowUpdatesWithoutDelay();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);

    MiniAppCatalogController::Services c;
    c.userId = [] { return u"demo"_s; };
    c.readCache = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    c.writeCache = [](const QString &, const QString &) {};
    MiniAppCatalogController catalog(c);
    ServiceCatalogController serviceCatalog(&catalog);
    DiscoverController::Services s;
    s.catalog = &catalog;
    s.serviceCatalog = &serviceCatalog;
    // The storefront is given below; a load never answers.
    s.get = [](const QString &) { return core::Promise<core::HttpResult>().future(); };
    s.userId = [] { return QString(); };
    DiscoverController discover(s);
    const auto payload = core::JsonText::parse(benchstore::storefront(2000, 2000));
    if (!payload || !payload.value().isMap()) {
        std::fprintf(stderr, "the demo storefront does not read\n");
        return 1;
    }
    if (const auto error = discover.applyStorefront(payload.value().toMap(), false)) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    DiscoverPageController page(&discover);

    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Osvara.Store\n"
                      "Window { id: w; width: 1280; height: 900; visible: true; color: \"#101114\"\n"
                      "required property DiscoverPageController controller\n"
                      "DiscoverPage { anchors.fill: parent; controller: w.controller }\n}",
                      QUrl(u"qrc:/discover_search_demo.qml"_s));
    QObject *root = component.createWithInitialProperties({{u"controller"_s, QVariant::fromValue(&page)}});
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    // First frames that change nothing: what drawing and showing the page costs alone.
    QList<std::function<void()>> steps;
    constexpr int idleSteps = 20;
    for (int i = 0; i < idleSteps; ++i)
        steps << [] {};
    // Then type a search letter by letter and erase it, three times.
    const QString query = u"mail desk 1"_s;
    for (int pass = 0; pass < 3; ++pass) {
        for (int n = 1; n <= query.size(); ++n)
            steps << [&page, query, n] { page.setSearchQuery(query.left(n)); };
        for (int n = query.size() - 1; n >= 0; --n)
            steps << [&page, query, n] { page.setSearchQuery(query.left(n)); };
    }

    const QString shots = qEnvironmentVariable("OSVARA_DEMO_SHOTS");
    const auto shoot = [&shots, window](const QString &name) {
        if (!shots.isEmpty() && !window->grabWindow().save(QDir(shots).filePath(name)))
            std::fprintf(stderr, "%s was not saved\n", qPrintable(name));
    };
    // The step after which the first pass shows the results for "mail".
    const qsizetype mailStep = idleSteps + 4;

    QList<qint64> frames;
    QList<qint64> cpu;
    QList<qint64> drawCpu;
    qint64 cpuStart = 0;
    qint64 drawCpuStart = 0;
    double stepStart = 0;
    QElapsedTimer clock;
    qsizetype next = 0;
    bool pending = false;
    bool scheduled = false;
    // The first frames show the home; the steps start once it is up.
    int warmFrames = 3;
    const bool trace = qEnvironmentVariableIsSet("OSVARA_DEMO_TRACE");

    // A step ends with the swap of the first frame synchronised after its change, never with an
    // earlier frame still under way when it started: the render thread tags each frame with the
    // last step the GUI thread had applied when that frame was synchronised.
    std::atomic<qint64> applied{-1};
    qint64 syncedStep = -1; // render thread only
    StepTimes times;        // GUI thread only
    qint64 earlierFrames = 0;
    const auto finishStep = [&](const FrameTimes &frame) {
        const qint64 arrived = monotonicNanoseconds();
        frames << clock.nsecsElapsed();
        cpu << threadCpuNanoseconds() - cpuStart;
        drawCpu << drawingCpuNanoseconds() - drawCpuStart;
        if (trace) {
            const auto ms = [](qint64 from, qint64 to) { return from && to ? (to - from) / 1e6 : -1.0; };
            std::fprintf(
                stderr,
                "%s %lld %.2f ms, ui cpu %.2f ms, drawing cpu %.2f ms; change %.2f, update wait %.2f, "
                "polish %.2f, sync wait %.2f, sync %.2f, render %.2f, swap %.2f, delivery %.2f ms; "
                "earlier frames %lld; %.3f to %.3f s (monotonic)\n",
                next <= idleSteps ? "unchanged" : "step",
                static_cast<long long>(next <= idleSteps ? next - 1 : next - 1 - idleSteps),
                frames.last() / 1e6, cpu.last() / 1e6, drawCpu.last() / 1e6, ms(times.start, times.changed),
                ms(times.changed, times.updateRequest), ms(times.updateRequest, times.polished),
                ms(times.polished, frame.syncStart), ms(frame.syncStart, frame.syncEnd),
                ms(frame.syncEnd, frame.rendered), ms(frame.rendered, frame.swapped),
                ms(frame.swapped, arrived), static_cast<long long>(earlierFrames), stepStart,
                monotonicSeconds());
        }
        pending = false;
        scheduled = false;
        if (next == mailStep)
            shoot(u"discover-search-mail.png"_s);
    };
    const auto startNext = [&] {
        if (scheduled)
            return;
        if (next >= steps.size()) {
            if (trace)
                std::fprintf(stderr, "steps end at %.3f s (monotonic)\n", monotonicSeconds());
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
            return;
        }
        scheduled = true;
        if (next == idleSteps) {
            shoot(u"discover-home.png"_s);
            if (trace)
                std::fprintf(stderr, "steps start at %.3f s (monotonic)\n", monotonicSeconds());
        }
        // The next step runs at the start of the following event loop turn, like a key press.
        QTimer::singleShot(0, window, [&] {
            drawCpuStart = drawingCpuNanoseconds();
            times = {};
            earlierFrames = 0;
            clock.start();
            cpuStart = threadCpuNanoseconds();
            stepStart = monotonicSeconds();
            times.start = monotonicNanoseconds();
            pending = true;
            steps.at(next)();
            window->update();
            times.changed = monotonicNanoseconds();
            applied.store(next++);
        });
    };
    // A change may set off frames after its own (a view's content size settles in an animation
    // tick); the next step waits until they are drawn and nothing has asked for a frame for a
    // while, as a key typed at a person's pace finds the render thread idle. A page that keeps
    // asking for frames gets the next step after half a second.
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(20);
    QObject::connect(&settle, &QTimer::timeout, window, startNext);
    QElapsedTimer settling;
    const auto keepSettling = [&] {
        if (!settle.isActive()) {
            settling.start();
            settle.start();
        } else if (settling.elapsed() < 500) {
            settle.start();
        }
    };
    const auto onFrame = [&](const FrameTimes &frame) {
        if (warmFrames > 0) {
            --warmFrames;
            window->update();
            return;
        }
        if (pending) {
            if (frame.step < next - 1) {
                ++earlierFrames;
                return;
            }
            finishStep(frame);
        }
        if (!scheduled)
            keepSettling();
    };
    UpdateRequestWatch updateWatch([&] {
        if (pending && !times.updateRequest)
            times.updateRequest = monotonicNanoseconds();
        if (settle.isActive())
            keepSettling();
    });
    window->installEventFilter(&updateWatch);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (pending && !times.polished)
            times.polished = monotonicNanoseconds();
    });
    FrameTimes rendering; // render thread only
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            rendering = {};
            rendering.syncStart = monotonicNanoseconds();
            // The GUI thread is blocked while the frame synchronises.
            syncedStep = applied.load();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] { rendering.syncEnd = monotonicNanoseconds(); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, window, [&] { rendering.rendered = monotonicNanoseconds(); },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            FrameTimes frame = rendering;
            frame.step = syncedStep;
            frame.swapped = monotonicNanoseconds();
            rendering = {};
            QMetaObject::invokeMethod(
                window, [&onFrame, frame] { onFrame(frame); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
    app.exec();

    const FrameFigures idle = figuresOf(frames.first(idleSteps));
    const FrameFigures wall = figuresOf(frames.sliced(idleSteps));
    const FrameFigures ui = figuresOf(cpu.sliced(idleSteps));
    const FrameFigures idleDraw = figuresOf(drawCpu.first(idleSteps));
    const FrameFigures draw = figuresOf(drawCpu.sliced(idleSteps));
    std::printf("unchanged frames: %d, median %.2f ms, slowest %.2f ms, over 16 ms: %lld\n", idleSteps,
                idle.median, idle.worst, static_cast<long long>(idle.over));
    std::printf("discover search frames: %lld steps, median %.2f ms, slowest %.2f ms, over 16 ms: %lld\n",
                static_cast<long long>(frames.size() - idleSteps), wall.median, wall.worst,
                static_cast<long long>(wall.over));
    std::printf("ui thread cpu: median %.2f ms, slowest %.2f ms, over 16 ms: %lld\n", ui.median, ui.worst,
                static_cast<long long>(ui.over));
    std::printf("drawing threads cpu: unchanged median %.2f ms; steps median %.2f ms, slowest %.2f ms\n",
                idleDraw.median, draw.median, draw.worst);
    delete root;
    return wall.over == 0 ? 0 : 2;
}
