// A measured demo of the work history: 2,000 conversations in 50 folders (ten of them open) in the
// dense sidebar, searched letter by letter and scrolled, one step per frame. For every step it
// times the UI thread from the change to the end of the frame that shows it, and prints the
// slowest frame and the share of frames over 16 ms; beside the wall time it prints the UI thread's
// own CPU time per step, which other work on a shared machine does not inflate, and the first
// letter of the first search on its own. Run under Xvfb (xcb) or offscreen.
#include "app/window_update_delay.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "idle_composer_ports.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(RillmarkPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct FrameFigures {
    double median = 0, p99 = 0, worst = 0;
    qsizetype over = 0;
};

FrameFigures figuresOf(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    FrameFigures f;
    if (ns.isEmpty())
        return f;
    f.median = ns.at(ns.size() / 2) / 1e6;
    f.p99 = ns.at(qsizetype(ns.size() * 0.99)) / 1e6;
    f.worst = ns.last() / 1e6;
    f.over = std::count_if(ns.begin(), ns.end(), [](qint64 v) { return v > 16'000'000; });
    return f;
}

// Edits answer at once; nothing else happens.
class IdlePort final : public ConversationHistoryPort {
public:
    core::Future<core::Done> refreshConversations() override { return core::Future<core::Done>::ready({}); }
    void loadMoreConversations() override {}
    void openConversation(const QString &) override {}
    void startNewWork() override {}
    QString createConversationInFolder(const QString &) override { return {}; }
    core::Future<bool> renameConversation(const QString &, const QString &) override { return yes(); }
    core::Future<bool> moveConversationToFolder(const QString &, const std::optional<QString> &) override
    {
        return yes();
    }
    core::Future<bool> deleteConversation(const QString &) override { return yes(); }
    core::Future<bool> createConversationFolder(const QString &) override { return yes(); }
    core::Future<bool> renameConversationFolder(const QString &, const QString &) override { return yes(); }
    core::Future<bool> deleteConversationFolder(const QString &) override { return yes(); }

private:
    static core::Future<bool> yes() { return core::Future<bool>::ready(true); }
};

class DemoChat final : public ChatControllerBase {
public:
    DemoChat()
    {
        Ports p;
        p.composer = idleComposer.services();
        p.history.port = &port;
        p.history.storage = {[](const QString &) { return std::optional<QString>(); },
                             [](const QString &, const QString &) {}};
        p.history.showSuccess = [](const QString &) {};
        p.history.showError = [](const QString &) {};
        buildParts(std::move(p));
    }
    ~DemoChat() override { releaseParts(); }
    void show(ChatUiState state) { setUiState(std::move(state)); }
    void viewOpened() override {}
    void newConversation() override {}
    void openConversation(const QString &) override {}
    void requestMoreConversations() override {}
    void saveAttachment(const QString &, const QString &) override {}

    IdlePort port;

private:
    osvara::test::IdleComposerPorts idleComposer;
};

ChatUiState corpus()
{
    static const char *topics[] = {"Marketing plan",   "Landing page",     "Fix API client", "Sunday cooking",
                                   "Quarterly report", "Travel to Lisbon", "Gym schedule",   "Podcast notes",
                                   "Sales outreach",   "Design the logo"};
    ChatUiState ui;
    ui.active = true;
    const QDateTime now = QDateTime::currentDateTime();
    for (int f = 0; f < 50; ++f) {
        ConversationFolder folder;
        folder.id = u"folder-%1"_s.arg(f);
        folder.name = u"Project %1"_s.arg(f);
        ui.folders << folder;
    }
    for (int i = 0; i < 2000; ++i) {
        Conversation c;
        c.id = u"conv-%1"_s.arg(i);
        c.conversationName = QString::fromUtf8(topics[i % 10]) + u" %1"_s.arg(i);
        c.lastMessage = u"Answer number %1 with a longer preview line"_s.arg(i);
        c.messageCount = i % 9;
        if (i % 4 != 0)
            c.folderId = u"folder-%1"_s.arg(i % 50);
        c.updatedAt =
            *ChatDateTime::fromMillisecondsSinceEpoch(now.addSecs(-i * 600).toMSecsSinceEpoch(), false);
        ui.conversations << c;
    }
    ui.conversationId = u"conv-3"_s;
    ui.busyConversationIds = {u"conv-1"_s, u"conv-5"_s};
    return ui;
}

} // namespace

int main(int argc, char **argv)
{
    osvara::app::deliverWindowUpdatesWithoutDelay();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    DemoChat chat;
    for (int f = 0; f < 10; ++f)
        chat.history()->toggleFolder(u"folder-%1"_s.arg(f * 5));
    chat.show(corpus());

    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Window\nimport Osvara.Chat\nimport Osvara.Chat.Controller\n"
        "Window { id: w; width: 320; height: 900; visible: true; color: \"#101114\"\n"
        "required property ChatControllerBase controller\nproperty string searchText\n"
        "ConversationHistory { objectName: \"history\"; anchors.fill: parent; dense: true;\n"
        "controller: w.controller; searchText: w.searchText }\n}",
        QUrl(u"qrc:/history_frames_demo.qml"_s));
    QObject *root = component.createWithInitialProperties(
        {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&chat))}});
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *list = root->findChild<QQuickItem *>(u"conversationList"_s);
    if (!list) {
        std::fprintf(stderr, "no conversation list\n");
        return 1;
    }

    // The steps: type a search letter by letter, clear it, then scroll down and up.
    QList<std::function<void()>> steps;
    const QString query = u"marketing plan 1"_s;
    for (int pass = 0; pass < 3; ++pass) {
        for (int n = 1; n <= query.size(); ++n)
            steps << [root, query, n] { root->setProperty("searchText", query.left(n)); };
        for (int n = query.size() - 1; n >= 0; --n)
            steps << [root, query, n] { root->setProperty("searchText", query.left(n)); };
    }
    for (int i = 0; i < 300; ++i)
        steps << [list, i] {
            const qreal y = list->property("contentY").toReal();
            list->setProperty("contentY", y + (i < 150 ? 60 : -60));
        };

    QList<qint64> frames;
    QList<qint64> cpu;
    qint64 cpuStart = 0;
    QElapsedTimer clock;
    qsizetype next = 0;
    bool pending = false;
    // A step waits for the frame that shows the previous one; frames of the spinners in between
    // are not counted.
    bool scheduled = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (pending) {
            frames << clock.nsecsElapsed();
            cpu << threadCpuNanoseconds() - cpuStart;
            if (qEnvironmentVariableIsSet("OSVARA_DEMO_TRACE"))
                std::fprintf(stderr, "step %lld %.2f ms, ui cpu %.2f ms\n", static_cast<long long>(next - 1),
                             frames.last() / 1e6, cpu.last() / 1e6);
            pending = false;
            scheduled = false;
        }
        if (scheduled)
            return;
        if (next >= steps.size()) {
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
            return;
        }
        scheduled = true;
        // The next step runs at the start of the following event loop turn, like an input event.
        QTimer::singleShot(0, window, [&] {
            clock.start();
            cpuStart = threadCpuNanoseconds();
            pending = true;
            steps.at(next++)();
            if (qEnvironmentVariableIsSet("OSVARA_DEMO_TRACE"))
                std::fprintf(stderr, "  change %lld %.2f ms, ui cpu %.2f ms\n",
                             static_cast<long long>(next - 1), clock.nsecsElapsed() / 1e6,
                             (threadCpuNanoseconds() - cpuStart) / 1e6);
            window->update();
        });
    });
    window->update();
    app.exec();

    if (qEnvironmentVariableIsSet("OSVARA_DEMO_TRACE")) {
        // The rows alone, without a view: the share of a step that is the history's own work. It
        // runs after the view's steps, so it does not warm the first letter they measure.
        QElapsedTimer rowsClock;
        const QString letters = u"marketing plan 1"_s;
        for (int n = 1; n <= letters.size(); ++n) {
            rowsClock.start();
            chat.history()->pane()->setSearchText(letters.left(n));
            std::fprintf(stderr, "  rows %d %.2f ms\n", n, rowsClock.nsecsElapsed() / 1e6);
        }
        chat.history()->pane()->setSearchText(QString());
    }

    const FrameFigures wall = figuresOf(frames);
    const FrameFigures ui = figuresOf(cpu);
    std::printf(
        "history frames: %lld steps, median %.2f ms, p99 %.2f ms, slowest %.2f ms, over 16 ms: %lld\n",
        static_cast<long long>(frames.size()), wall.median, wall.p99, wall.worst,
        static_cast<long long>(wall.over));
    std::printf("ui thread cpu: median %.2f ms, p99 %.2f ms, slowest %.2f ms, over 16 ms: %lld\n", ui.median,
                ui.p99, ui.worst, static_cast<long long>(ui.over));
    if (!frames.isEmpty())
        std::printf("first letter: %.2f ms, ui thread cpu %.2f ms\n", frames.first() / 1e6,
                    cpu.first() / 1e6);
    delete root;
    return wall.over == 0 ? 0 : 2;
}
