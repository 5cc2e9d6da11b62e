/*
 * Runs one of four demos in a window the caller supplies. demoOptionsFromArguments turns the
 * command line into options, and runDemo uses the name in them to pick a chat fixture, a chat
 * stream, the onboarding art or a Markdown stream. Each demo loads its QML page, shows the window,
 * ties its work to the first frame and then sits in the event loop, whose exit code it returns.
 * The caller must have a QGuiApplication and the window ready, and both must outlive the run.
 */
#include "app/demo_mode.h"

#include "core/async/qt_scheduler.h"
#include "demo/chat_fixture_demo.h"
#include "demo/chat_stream_demo.h"
#include "demo/markdown_stream_demo.h"
#include "demo/onboarding_art_demo.h"
#include "shared/shared_fonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace osvara::app {

namespace {

inline constexpr auto kMarkdownStream = "markdown-stream";
inline constexpr auto kChatFixture = "chat-fixture";
inline constexpr auto kChatStream = "chat-stream";
inline constexpr auto kOnboardingArt = "onboarding-art";
const QString kAnswerFixture = u":/qt/qml/Osvara/Demo/fixtures/markdown_stream_answer.md"_s;

// Reads the number after the prefix. "--demo-rows=40" gives 40, while 0, -3, an empty rest and
// "4x" give nullopt, which lets the caller keep its current value.
std::optional<int> positiveValue(const QString &argument, const QString &prefix)
{
    bool ok = false;
    const int value = argument.mid(prefix.size()).toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

// Differs from positiveValue in accepting zero, so "--demo-flings=0" asks for no flings at all
// instead of falling back to the default.
std::optional<int> countValue(const QString &argument, const QString &prefix)
{
    bool ok = false;
    const int value = argument.mid(prefix.size()).toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Goes through the arguments in order, so a repeated option takes its last usable value, and
// unknown arguments are skipped. A number that does not parse or is out of range leaves its field
// as it was.
std::optional<DemoOptions> demoOptionsFromArguments(const QStringList &arguments)
{
    DemoOptions options;
    for (const QString &argument : arguments) {
        // The numbers given to mid() are prefix lengths and must change along with the prefix:
        // "--demo=" has 7 characters, so "--demo=chat-stream" leaves "chat-stream".
        if (argument.startsWith(u"--demo="_s))
            options.name = argument.mid(7);
        else if (argument == u"--demo-exit"_s)
            options.exitWhenDone = true;
        else if (argument == u"--demo-tool-first"_s)
            options.toolFirst = true;
        else if (argument == u"--demo-plain-code"_s)
            options.plainCode = true;
        else if (argument.startsWith(u"--demo-answer="_s))
            options.answer = argument.mid(14);
        else if (argument.startsWith(u"--demo-chunk="_s))
            options.chunkSize = positiveValue(argument, u"--demo-chunk="_s).value_or(options.chunkSize);
        else if (argument.startsWith(u"--demo-state="_s))
            options.state = argument.mid(13);
        else if (argument.startsWith(u"--demo-shot="_s))
            options.shot = argument.mid(12);
        else if (argument.startsWith(u"--demo-rows="_s))
            options.rows = positiveValue(argument, u"--demo-rows="_s).value_or(options.rows);
        else if (argument.startsWith(u"--demo-flings="_s))
            options.flings = countValue(argument, u"--demo-flings="_s).value_or(options.flings);
        else if (argument.startsWith(u"--demo-frames="_s))
            options.frames = positiveValue(argument, u"--demo-frames="_s).value_or(options.frames);
        else if (argument.startsWith(u"--demo-rate="_s))
            options.chunksPerSecond =
                positiveValue(argument, u"--demo-rate="_s).value_or(options.chunksPerSecond);
    }
    // The name alone decides whether this is a demo run. With no --demo= or an empty one, the
    // other demo options are discarded.
    if (options.name.isEmpty())
        return std::nullopt;
    return options;
}

static int runChatFixture(const DemoOptions &options, QQuickView &window)
{
    // A state with a slash or a .json ending is taken as a file path, anything else as the name of
    // a bundled fixture: "long" becomes chat_long.json in the resource folder, while "./long" is
    // opened as it stands.
    const QString path = options.state.contains(u'/') || options.state.endsWith(u".json"_s)
                             ? options.state
                             : u":/qt/qml/Osvara/Demo/fixtures/chat_"_s + options.state + u".json"_s;
    QFile file(path);
    if (options.state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the chat fixture \"%s\" is missing\n", qPrintable(options.state));
        return 1;
    }
    chat::ChatUiState state;
    QString userName;
    qint64 balance = 0;
    qint64 nowMs = 0;
    bool opensAsk = false;
    if (const auto error =
            demo::ChatFixtureDemo::read(file.readAll(), state, userName, balance, nowMs, &opensAsk)) {
        std::fprintf(stderr, "the chat fixture does not read: %s\n", qPrintable(*error));
        return 1;
    }
    shared::registerSharedFonts();
    demo::ChatFixtureDemo fixture(std::move(state), userName, balance, nowMs);
    // Initial properties have to be given before setSource, which creates the page with them; set
    // later, they would not reach the page already loaded.
    window.setInitialProperties(
        {{u"controller"_s, QVariant::fromValue(fixture.controller())}, {u"isCurrentDestination"_s, true}});
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(1280, 800);
    window.setSource(QUrl(u"qrc:/qt/qml/Osvara/Chat/ChatPage.qml"_s));
    if (!window.rootObject()) {
        std::fprintf(stderr, "the chat page did not load\n");
        return 1;
    }
    window.show();
    if (opensAsk && !demo::ChatFixtureDemo::openAskDialog(window.rootObject())) {
        std::fprintf(stderr, "the chat page has no ask dialog\n");
        return 1;
    }
    // The picture is taken once the page has settled after its first frame.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window, &options] {
            // The connection fires once, so the 600 milliseconds count from the first frame.
            QTimer::singleShot(600, &window, [&window, &options] {
                const QImage image = window.grabWindow();
                const bool saved = !options.shot.isEmpty() && image.save(options.shot);
                if (!options.shot.isEmpty())
                    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(options.shot));
                std::fflush(stdout);
                // Asking for a picture ends the demo even without --demo-exit. The exit code is 1
                // only when a wanted picture could not be saved; with neither option the window
                // stays open.
                if (options.exitWhenDone || !options.shot.isEmpty())
                    QGuiApplication::exit(saved || options.shot.isEmpty() ? 0 : 1);
            });
        },
        Qt::SingleShotConnection);
    const int code = QGuiApplication::exec();
    // The page goes before the controller it shows.
    window.setSource(QUrl());
    return code;
}

// Plays the answer into the chat page and prints a report at the end. The start is queued, so it
// runs from the event loop and not inside the frame signal, and single-shot, so later frames do
// not start it again.
static int runChatStream(const DemoOptions &options, QQuickView &window, std::function<qint64()> busyNsecs,
                         const QString &answer)
{
    shared::registerSharedFonts();
    // The braces fill the demo's settings by position: rows, chunk size, chunks per second,
    // flings, tool first. Keep this order in step with the settings type.
    demo::ChatStreamDemo run(
        answer, {options.rows, options.chunkSize, options.chunksPerSecond, options.flings, options.toolFirst},
        std::move(busyNsecs));
    window.setInitialProperties(
        {{u"controller"_s, QVariant::fromValue(run.controller())}, {u"isCurrentDestination"_s, true}});
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setSource(QUrl(u"qrc:/qt/qml/Osvara/Chat/ChatPage.qml"_s));
    if (!window.rootObject()) {
        std::fprintf(stderr, "the chat page did not load\n");
        return 1;
    }
    window.show();
    QObject::connect(&run, &demo::ChatStreamDemo::done, &window, [&run, &options] {
        std::printf("%s\n", qPrintable(run.report()));
        std::fflush(stdout);
        if (options.exitWhenDone)
            QGuiApplication::quit();
    });
    // Starts once the page has shown its first frame.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &run,
        [&run, &window] { run.start(&window, window.rootObject()); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    const int code = QGuiApplication::exec();
    // The page goes before the controller it shows.
    window.setSource(QUrl());
    return code;
}

static int runOnboardingArt(const DemoOptions &options, QQuickView &window, std::function<qint64()> busyNsecs)
{
    shared::registerSharedFonts();
    // Declared before run, which is given this scheduler, so that it is destroyed after run.
    core::QtScheduler scheduler;
    demo::OnboardingArtDemo run(&window, scheduler, options.frames, std::move(busyNsecs));
    window.setInitialProperties({{u"gridMotion"_s, QVariant::fromValue(run.gridMotion())},
                                 {u"stackMotion"_s, QVariant::fromValue(run.stackMotion())}});
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(1280, 800);
    window.setSource(QUrl(u"qrc:/qt/qml/Osvara/Demo/OnboardingArtDemoPage.qml"_s));
    if (!window.rootObject()) {
        std::fprintf(stderr, "the demo's page did not load\n");
        return 1;
    }
    window.show();
    QObject::connect(&run, &demo::OnboardingArtDemo::done, &window, [&run, &options] {
        std::printf("%s\n", qPrintable(run.report()));
        std::fflush(stdout);
        if (options.exitWhenDone)
            QGuiApplication::quit();
    });
    // Starts once the window has shown its first frame.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &run, [&run] { run.start(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    const int code = QGuiApplication::exec();
    // The page goes before the motions it shows.
    window.setSource(QUrl());
    return code;
}

// Returns 2 for an unknown demo or answer name, 1 when a fixture or page cannot be loaded, and
// otherwise the event loop's exit code. busyNsecs is moved into the demo that runs; the chat
// fixture takes none.
int runDemo(const DemoOptions &options, QQuickView &window, std::function<qint64()> busyNsecs)
{
    if (options.name == QLatin1String(kChatFixture))
        return runChatFixture(options, window);
    if (options.name == QLatin1String(kOnboardingArt))
        return runOnboardingArt(options, window, std::move(busyNsecs));
    if (options.name != QLatin1String(kMarkdownStream) && options.name != QLatin1String(kChatStream)) {
        std::fprintf(stderr, "unknown demo \"%s\"; known: %s, %s, %s, %s\n", qPrintable(options.name),
                     kMarkdownStream, kChatFixture, kChatStream, kOnboardingArt);
        return 2;
    }
    QFile fixture(kAnswerFixture);
    if (!fixture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the demo's answer is missing\n");
        return 1;
    }
    QString fixtureText = QString::fromUtf8(fixture.readAll());
    if (!options.answer.isEmpty()) {
        // A chosen answer replaces the bundled text entirely, and an empty result means that its
        // name is unknown.
        fixtureText = demo::MarkdownStreamDemo::longBlockAnswer(options.answer);
        if (fixtureText.isEmpty()) {
            std::fprintf(stderr, "unknown demo answer \"%s\"; known: table, code, list, quote\n",
                         qPrintable(options.answer));
            return 2;
        }
    }
    const QString answer =
        options.plainCode ? demo::MarkdownStreamDemo::withoutCodeLanguages(fixtureText) : fixtureText;
    if (options.name == QLatin1String(kChatStream))
        return runChatStream(options, window, std::move(busyNsecs), answer);

    shared::registerSharedFonts();
    window.setSource(QUrl(u"qrc:/qt/qml/Osvara/Demo/MarkdownStreamDemoPage.qml"_s));
    auto *page = window.rootObject();
    // The page must expose an item in its content property. A page that failed to load and one
    // without that item both end as null here.
    auto *content = page ? qvariant_cast<QQuickItem *>(page->property("content")) : nullptr;
    if (!content) {
        std::fprintf(stderr, "the demo's page did not load\n");
        return 1;
    }
    window.show();

    // This run needs the content item, so unlike the other demos it is created after the page has
    // loaded.
    demo::MarkdownStreamDemo run(&window, content, answer, {options.chunkSize, options.chunksPerSecond},
                                 std::move(busyNsecs));
    QObject::connect(&run, &demo::MarkdownStreamDemo::done, &window, [&run, &options] {
        std::printf("%s\n", qPrintable(run.report()));
        std::fflush(stdout);
        if (options.exitWhenDone)
            QGuiApplication::quit();
    });
    // Starts once the window has shown its first frame.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &run, [&run] { run.start(); }, Qt::SingleShotConnection);
    return QGuiApplication::exec();
}

} // namespace osvara::app
