// A measured demo of the journey page with 40 goals: the time from making the page to its first
// frame, to the frame after every goal card's month has arrived, and then month changes of the
// selected goal, each from the click to the frame that shows the fetched month. The backend is an
// in-process stand-in that answers on the next event loop turn, so the figures are the client's
// own work. Prints its figures; run under Xvfb (xcb) or offscreen.
#include "core/http/http_client.h"
#include "core/platform/motion_policy.h"
#include "feature/journey/journey_controller.h"
#include "feature/journey/journey_repository.h"
#include "feature/journey/view/journey_page_controller.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>

// Static QML plugins are linked in only when something refers to them; these macros give that
// reference, so the inline QML in main can import its module at run time.
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_JourneyPlugin)

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;

namespace {

constexpr int kGoals = 40;
// Must stay above zero, since main dereferences the result of max_element over the changes. An
// even number brings the page back to the month it started from.
constexpr int kMonthChanges = 12;

QString dayKey(const QDate &d)
{
    return d.toString(u"yyyy-MM-dd"_s);
}

// Answers the journey's reads from generated data on the next turn of the event loop.
class DemoBackend final : public core::HttpInterceptor {
public:
    explicit DemoBackend(QDate today) : _today(today) {}

    // Counts the requests that reach the backend; main subtracts two readings to get the number
    // sent in between.
    int requests = 0;

    // The answer is worked out at once but delivered by a zero timer, so the handler is resolved
    // after this call has returned. The lambda copies the request, handler and data because it
    // outlives the parameters.
    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        ++requests;
        const QJsonObject data = answer(request);
        QTimer::singleShot(0, [request, handler, data] {
            core::HttpResponse response;
            response.statusCode = 200;
            response.data = QJsonObject{{u"data"_s, data}};
            response.body = QJsonDocument(response.data.toObject()).toJson(QJsonDocument::Compact);
            response.request = request;
            handler.resolve(std::move(response));
        });
    }

private:
    QJsonObject answer(const core::HttpRequest &r) const
    {
        if (r.path == u"/journey"_s) {
            // Goals whose index divides by 7 are achieved: g0, g7 and so on to g35, six of the 40.
            // The rest, g1 among them, are active.
            QJsonArray goals;
            for (int i = 0; i < kGoals; ++i)
                goals.append(QJsonObject{{u"id"_s, u"g%1"_s.arg(i)},
                                         {u"title"_s, u"Goal number %1 with a longer title"_s.arg(i)},
                                         {u"status"_s, i % 7 == 0 ? u"achieved"_s : u"active"_s}});
            QJsonArray days;
            for (int d = 0; d < 60; d += 2)
                days.append(dayKey(_today.addDays(-d)));
            return {{u"enabled"_s, true},
                    {u"today"_s, dayKey(_today)},
                    {u"trackingStartDay"_s, dayKey(_today.addMonths(-14))},
                    {u"streak"_s, QJsonObject{{u"current"_s, 5}}},
                    {u"activityDays"_s, days},
                    {u"goals"_s, goals}};
        }
        // Has to be tested before the plain history path below, which would match a month request
        // as well.
        if (r.path == u"/journey/history"_s && r.query.hasQueryItem(u"month"_s)) {
            // `2024-02` becomes 2024-02-01. That month has 29 days, so d runs 0, 3 and on to 27
            // and gives ten days, with counts alternating between 1 and 4 because d % 6 is 0 or 3.
            // A month that does not parse has zero days and gives empty lists.
            const QDate first =
                QDate::fromString(r.query.queryItemValue(u"month"_s) + u"-01"_s, u"yyyy-MM-dd"_s);
            QJsonArray days;
            QJsonObject counts;
            for (int d = 0; d < first.daysInMonth(); d += 3) {
                days.append(dayKey(first.addDays(d)));
                counts.insert(dayKey(first.addDays(d)), 1 + d % 6);
            }
            return {{u"days"_s, days}, {u"counts"_s, counts}};
        }
        if (r.path == u"/journey/history"_s) {
            QJsonArray items;
            for (int i = 0; i < 20; ++i)
                items.append(QJsonObject{
                    {u"id"_s, u"c%1"_s.arg(i)},
                    {u"title"_s, u"Linked chat %1"_s.arg(i)},
                    {u"date"_s, QDateTime(_today.addDays(-i), QTime(10, 0), Qt::UTC).toString(Qt::ISODate)}});
            return {{u"items"_s, items}, {u"nextOffset"_s, 20}};
        }
        return {};
    }

    QDate _today;
};

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values: for 12 changes, index 6, the seventh smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDate today = QDate::currentDate();
    auto client = std::make_shared<core::HttpClient>();
    client->setBaseUrl(u"http://journey.demo"_s);
    auto backend = std::make_shared<DemoBackend>(today);
    client->addInterceptor(backend);

    JourneyController::Services js;
    js.repository = std::make_shared<JourneyRepository>(client);
    js.userId = u"demo"_s;
    JourneyController journey(std::move(js));
    bool loaded = false;
    journey.load().onFinished(&app, [&](const core::Done &) { loaded = true; });
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!journey.state().snapshot || journey.state().snapshot->goals.size() != kGoals) {
        std::fprintf(stderr, "the summary did not arrive\n");
        return 1;
    }

    core::MotionPolicy motion;
    motion.setReducedMotion(true);
    JourneyPageController::Services ps;
    // The controller is given plain addresses, so journey and motion are declared before page and,
    // as locals, are destroyed after it.
    ps.journey = &journey;
    ps.motion = &motion;
    JourneyPageController page(std::move(ps));

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Osvara.Journey\n"
                      "Window { id: w; width: 1280; height: 800; visible: true; color: \"#101114\"\n"
                      "required property JourneyPageController controller\n"
                      "JourneyPage { anchors.fill: parent; controller: w.controller }\n}",
                      QUrl(u"qrc:/journey_demo.qml"_s));

    // Started after setData and before creation, so making the objects counts and the setData call
    // does not. The first-frame and settled figures both run from this start; the restart comes
    // with the month changes.
    QElapsedTimer clock;
    clock.start();
    QObject *root = component.createWithInitialProperties({{u"controller"_s, QVariant::fromValue(&page)}});
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    // Runs until `done` holds on a frame, then returns the milliseconds since the clock started.
    auto untilFrame = [&](const std::function<bool()> &done) {
        double at = -1;
        // frameSwapped may be emitted on the render thread; naming window as the context runs the
        // slot in the window's own thread. A frame that does not satisfy `done` asks for another,
        // because an idle scene stops drawing and the loop below would wait without end.
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (at < 0 && done())
                at = clock.nsecsElapsed() / 1e6;
            else if (at < 0)
                window->update();
        });
        window->update();
        while (at < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(connection);
        return at;
    };

    const double firstFrame = untilFrame([] { return true; });
    // Read after the first frame, so requests sent up to then, the summary's among them, are left
    // out of the card count.
    const int before = backend->requests;
    // Latches once loading has been seen. Without it, a frame drawn before loading begins would
    // pass `!loading` and end the measurement too early.
    bool started = false;
    QObject::connect(&page, &JourneyPageController::stateChanged, &page,
                     [&] { started = started || page.state().loading; });
    const double settled = untilFrame([&] { return started && !page.state().loading; });
    const int cardRequests = backend->requests - before;

    // Waits for an active goal's month without recording the time, so the changes below start from
    // a loaded goal.
    page.selectGoal(u"g1"_s);
    untilFrame([&] { return !page.state().loading; });

    QList<double> changes;
    for (int i = 0; i < kMonthChanges; ++i) {
        clock.restart();
        // Steps back, then forward, so the page goes between two months. The wait relies on
        // moveMonth turning `loading` on before it returns; otherwise the next frame would satisfy
        // it.
        page.moveMonth(i % 2 == 0 ? -1 : 1);
        changes << untilFrame([&] { return !page.state().loading; });
    }
    std::printf(
        "journey page, %d goals: first frame %.1f ms; every card's month shown %.1f ms (%d requests)\n",
        kGoals, firstFrame, settled, cardRequests);
    std::printf("month change, click to the frame with the fetched month: median %.1f ms, slowest %.1f ms "
                "(%d changes)\n",
                median(changes), *std::max_element(changes.begin(), changes.end()), kMonthChanges);
    // The window goes first, while the engine and the page controller it uses still exist; those
    // are locals that end with main.
    delete root;
    return 0;
}
