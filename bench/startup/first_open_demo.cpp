// Opens conversations in the signed-in shell's view as a user does after sign-in: the shell shows
// on Discover, a moment later a conversation of the work history opens on Work, then the user goes
// back to Discover and opens another one, and so on. For each open it prints the wall time from the
// open to the first frame that shows the conversation's rows, and the UI thread's CPU time over the
// second after the open; the first open is the one that shows the Work destination for the first
// time, the later ones find it shown before.
//   osvara_first_open_demo [--opens N] [--rows N] [--think-ms N]
#include "app/window_update_delay.h"
#include "demo/long_conversation.h"
#include "fake_chat_controller.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/home/controller/main_shell_controller.h"
#include "render/rillmark_document.h"
#include "shell_harness.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(RillmarkPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_HomePlugin)
Q_IMPORT_QML_PLUGIN(Osvara_StorePlugin)
Q_IMPORT_QML_PLUGIN(Osvara_IntegrationsPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_FilesPlugin)

using namespace osvara;
using namespace Qt::StringLiterals;

namespace {

constexpr int kDiscover = 0;
constexpr int kWork = 1;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

int intArgument(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    bool ok = false;
    const int value = arguments.at(at + 1).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

chat::Conversation conversation(const QString &id, const QString &name)
{
    chat::Conversation c;
    c.id = id;
    c.conversationName = name;
    return c;
}

// The first item named so at or below the item, in the visual tree (a repeater's items have no
// QObject parent, so findChild misses them).
QQuickItem *visualChild(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = visualChild(child, name))
            return found;
    return nullptr;
}

struct Open {
    double wallMs = 0;
    double cpuMs = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    osvara::app::deliverWindowUpdatesWithoutDelay();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    // As the app does: the first Markdown view makes one block of every kind off screen.
    rillmark::RillmarkDocument::setWarmUpOnFirstView(true);
    const QStringList arguments = QCoreApplication::arguments();
    const int opens = intArgument(arguments, u"--opens"_s, 7);
    const int rows = intArgument(arguments, u"--rows"_s, 60);
    const int thinkMs = intArgument(arguments, u"--think-ms"_s, 1500);

    test::ShellHarness harness;
    test::FakeChatController chat;
    QList<chat::Conversation> conversations;
    for (int i = 0; i < opens; ++i)
        conversations << conversation(u"c-%1"_s.arg(i), u"Conversation %1"_s.arg(i + 1));
    chat::ChatState::Changes listed;
    listed.conversations = conversations;
    const chat::ChatState initial = chat::ChatState::initial(true, false).copyWith(listed);
    chat.publish(chat::ChatUiState::of(initial, false, {}));

    auto services = harness.services();
    services.chat = &chat;
    QPointer<home::MainShellController> shell =
        new home::MainShellController(std::move(services), kDiscover, std::nullopt);
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{u"controller"_s, QVariant::fromValue(shell.data())}});
    view.setSource(QUrl(u"qrc:/qt/qml/Osvara/Home/MainShellPage.qml"_s));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.resize(1280, 820);
    view.show();

    std::vector<Open> results;
    QElapsedTimer wall;
    double cpuStart = 0;
    int opened = 0;
    std::function<void()> openNext;
    // Set on the UI thread at an open; read on the render thread while the UI thread waits on the sync.
    std::atomic<bool> waiting = false;
    std::atomic<bool> syncedWithRows = false;
    std::atomic<qint64> shownNs = -1;
    // The list shows the open conversation once its view holds rows.
    const auto listShowsRows = [&view] {
        const auto *list = visualChild(view.rootObject(), u"rowList"_s);
        const auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        return list && list->isVisible() && list->property("count").toInt() > 0 && content &&
               content->childItems().size() > 1;
    };
    QObject::connect(
        &view, &QQuickWindow::afterSynchronizing, &view,
        [&] {
            if (waiting && !syncedWithRows && listShowsRows())
                syncedWithRows = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            if (waiting && syncedWithRows && shownNs < 0)
                shownNs = wall.nsecsElapsed();
        },
        Qt::DirectConnection);

    // The UI thread's CPU time over the second after the open holds all the open's work, however many
    // frames it takes; the wall time runs to the first frame that shows the rows.
    const auto measure = [&] {
        waiting = false;
        results.push_back({double(shownNs.load()) / 1e6, threadCpuMs() - cpuStart});
        std::printf("open %zu: rows shown after %.1f ms wall; %.1f ms UI thread CPU in the second after it\n",
                    results.size(), results.back().wallMs, results.back().cpuMs);
        std::fflush(stdout);
        // Back to Discover, as the user looks elsewhere before the next open.
        shell->select(kDiscover);
        QTimer::singleShot(thinkMs, &view, openNext);
    };

    openNext = [&] {
        if (opened == opens) {
            app.quit();
            return;
        }
        const QString id = conversations.at(opened).id.value_or(QString());
        // Each conversation's rows have ids of their own, as the server's do, so a later open makes
        // its rows anew as the first does instead of keeping the rows of the same ids.
        QList<chat::ChatMessage> history =
            demo::longConversationRows(id, rows, QDateTime::currentMSecsSinceEpoch() - 60'000);
        const QString own = id + u"-seed-"_s;
        for (chat::ChatMessage &message : history) {
            message.id.replace(u"seed-"_s, own);
            if (message.clientMessageId)
                message.clientMessageId = QString(*message.clientMessageId).replace(u"seed-"_s, own);
        }
        chat::ChatState::Changes changes;
        changes.conversationId = std::optional<QString>(id);
        changes.messages = chat::SharedRows(history);
        if (opened == 0) {
            const bool made = visualChild(view.rootObject(), u"chatPage"_s) != nullptr;
            std::printf("chat page made before the first open: %s\n", made ? "yes" : "no");
            std::fflush(stdout);
        }
        ++opened;
        syncedWithRows = false;
        shownNs = -1;
        wall.start();
        cpuStart = threadCpuMs();
        waiting = true;
        // As the history's open does: the conversation's rows published, then Work shown.
        chat.publish(chat::ChatUiState::of(initial.copyWith(changes), false, {}));
        shell->select(kWork);
        view.update();
        QTimer::singleShot(1000, &view, measure);
    };
    QTimer::singleShot(thinkMs, &view, openNext);
    app.exec();

    std::vector<double> laterWall, laterCpu;
    for (size_t i = 1; i < results.size(); ++i) {
        laterWall.push_back(results[i].wallMs);
        laterCpu.push_back(results[i].cpuMs);
    }
    if (!results.empty())
        std::printf(
            "first open: %.1f ms wall, %.1f ms CPU; later opens (median): %.1f ms wall, %.1f ms CPU\n",
            results.front().wallMs, results.front().cpuMs, median(laterWall), median(laterCpu));
    return results.size() == size_t(opens) ? 0 : 2;
}
