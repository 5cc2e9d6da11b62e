// A view that fails to build shows the crash view in its place and the failure reaches the reporter.
#include "core/device/platform_information.h"
#include "core/error/error_boundary.h"
#include "core/error/error_reporter.h"
#include "qml_test.h"
#include "wait.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <stdexcept>

// The QML modules are linked statically, and these macros pull their plugins into the test program
// so that "import Osvara" resolves.
Q_IMPORT_QML_PLUGIN(OsvaraPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

// Keeps the events it is given and answers with an already finished success, so a test can read
// them without waiting for a network.
class RecordingClient : public ErrorReportClient {
public:
    Future<Expected<Done, QString>> captureEvent(const QJsonObject &event) override
    {
        events << event;
        return Future<Expected<Done, QString>>::ready(Done{});
    }
    QList<QJsonObject> events;
};

// Copies the macOS example facts into the reporter's structures. The values are matched by
// position, so their order must follow the fields of package and device.
AppDeviceInformation information()
{
    const PlatformFacts f = PlatformInformation::macOSExample();
    AppDeviceInformation info;
    info.package = {f.appName, f.packageName, f.version, f.buildNumber};
    info.device = {f.deviceId, f.isPhysicalDevice, f.os, f.brand, f.model, f.deviceVersion, f.sdk};
    return info;
}

struct ViewCase {
    const char *name;
    const char *qml;
    bool fails;
};

// GoogleTest finds this by argument type and prints the case name in failure messages in place of
// the raw bytes of the struct.
void PrintTo(const ViewCase &c, std::ostream *os)
{
    *os << c.name;
}

// Links the recording client, the reporter, the boundary and the engine, so a QML failure ends up
// as an entry in client->events. The engine is declared first and so destroyed last, after the
// boundary installed on it.
class ViewErrorBoundaryTest : public ::testing::TestWithParam<ViewCase> {
protected:
    void SetUp() override
    {
        client = std::make_shared<RecordingClient>();
        // The production environment lets reports through to the client; the startup test shows
        // that a testing build has no reporter at all.
        reporter = std::make_shared<ErrorReporter>(
            std::make_shared<SenrtyClientReporter>(client, information(), Environment::prod));
        boundary = ErrorBoundary::forReporter(reporter);
        engine.addImportPath(u"qrc:/qt/qml"_s);
        boundary->install(engine);
    }

    // Returns null before a root exists. The search follows QObject children, so it also shows
    // whether the crash text was created at all.
    QQuickItem *find(const QString &name) { return root ? root->findChild<QQuickItem *>(name) : nullptr; }

    QQmlEngine engine;
    std::shared_ptr<RecordingClient> client;
    std::shared_ptr<ErrorReporter> reporter;
    std::unique_ptr<ErrorBoundary> boundary;
    QQuickWindow window;
    QQuickItem *root = nullptr;
    QTemporaryDir dir;
};

TEST_P(ViewErrorBoundaryTest, ReplacesAFailedViewAndReportsIt)
{
    const ViewCase &c = GetParam();
    const QString viewPath = dir.filePath(u"View.qml"_s);
    {
        // The inner block closes the file, which flushes it, before the engine loads the view from
        // disk.
        QFile f(viewPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.qml);
    }
    QQmlComponent screen(&engine);
    // The screen is given as text, while the view under test comes from a file through viewUrl. A
    // broken view thus leaves the screen itself compiling.
    screen.setData("import QtQuick\nimport Osvara\n"
                   "Item {\n"
                   "  width: 400; height: 300\n"
                   "  property url viewUrl\n"
                   "  Text { objectName: \"restOfScreen\"; text: \"Header\" }\n"
                   "  ViewErrorBoundary { objectName: \"boundary\"; y: 40; width: 400; height: 260; source: "
                   "parent.viewUrl }\n"
                   "}\n",
                   QUrl(u"qrc:/test/Screen.qml"_s));
    ASSERT_FALSE(screen.isError()) << screen.errorString().toStdString();
    // The url is set as an initial property, before the component completes, so the boundary has
    // its source from the start.
    QObject *object = screen.createWithInitialProperties({{u"viewUrl"_s, QUrl::fromLocalFile(viewPath)}});
    root = qobject_cast<QQuickItem *>(object);
    ASSERT_NE(root, nullptr);
    // This sets the visual parent only. The test still owns root, and so deletes it on both ways
    // out while the window and engine are alive.
    root->setParentItem(window.contentItem());
    window.resize(400, 300);
    window.show();
    osvara::test::waitFor([&] { return window.isExposed(); });
    QCoreApplication::processEvents();

    QQuickItem *crashText = find(u"appCrashErrorText"_s);
    ASSERT_NE(find(u"restOfScreen"_s), nullptr);
    // The header sits next to the boundary, so its being visible shows that the failure stayed
    // inside the boundary.
    EXPECT_TRUE(find(u"restOfScreen"_s)->isVisible());
    if (!c.fails) {
        EXPECT_EQ(crashText, nullptr);
        EXPECT_TRUE(client->events.isEmpty());
        EXPECT_NE(find(u"goodView"_s), nullptr);
        delete root;
        return;
    }
    ASSERT_NE(crashText, nullptr);
    EXPECT_TRUE(crashText->isVisible());
    EXPECT_EQ(crashText->property("text").toString(), u"We are fixing this issue"_s);
    EXPECT_TRUE(find(u"boundary"_s)->property("failed").toBool());
    // One broken view must give exactly one report; zero would mean it was lost, two that it was
    // reported twice.
    ASSERT_EQ(client->events.size(), 1);
    // The event nests its details as exception, then values, then the first entry, which holds the
    // message and the stack trace.
    const QJsonObject exception =
        client->events.first().value(u"exception"_s).toObject().value(u"values"_s).toArray().at(0).toObject();
    EXPECT_EQ(client->events.first().value(u"level"_s), u"fatal"_s);
    EXPECT_FALSE(exception.value(u"value"_s).toString().isEmpty());
    const QJsonArray frames = exception.value(u"stacktrace"_s).toObject().value(u"frames"_s).toArray();
    ASSERT_FALSE(frames.isEmpty());
    // The first frame names the view's file, so a reader of the report can tell which view broke.
    EXPECT_TRUE(frames.at(0).toObject().value(u"function"_s).toString().contains(u"View.qml"_s));
    delete root;
}

// The first two views fail to compile. The third compiles and fails only when it is created,
// because nobody sets count, so both stages are covered. The last one guards against a boundary
// that reports working views.
const ViewCase viewCases[] = {
    {"missing_type", "import QtQuick\nItem { NoSuchThing {} }\n", true},
    {"syntax_error", "import QtQuick\nItem { width: }\n", true},
    {"required_property_unset", "import QtQuick\nItem { required property int count }\n", true},
    {"working_view", "import QtQuick\nRectangle { objectName: \"goodView\"; color: \"red\" }\n", false},
};

INSTANTIATE_TEST_SUITE_P(Views, ViewErrorBoundaryTest, ::testing::ValuesIn(viewCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(ErrorBoundary, PlatformErrorsGoThroughTheThrottleAndAreHandled)
{
    QList<ReportedError> seen;
    // The boundary takes two callbacks, one for reported errors and one for crashes; only the
    // first is recorded here.
    ErrorBoundary boundary([&](const ReportedError &e) { seen << e; }, [](const CrashDetails &) {});
    // The exception travels as a pointer without a static type, so the boundary has to recover
    // both the type name and the text from it.
    EXPECT_TRUE(boundary.handlePlatformError(std::make_exception_ptr(std::runtime_error("disk full"))));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().type, u"std::runtime_error"_s);
    EXPECT_EQ(seen.first().message, u"disk full"_s);
    EXPECT_FALSE(seen.first().reportable);
}

TEST(ErrorBoundary, DisposeStopsListeningToTheEngine)
{
    QQmlEngine engine;
    int crashes = 0;
    ErrorBoundary boundary([](const ReportedError &) {}, [&](const CrashDetails &) { ++crashes; });
    boundary.install(engine);
    QQmlError error;
    error.setDescription(u"boom"_s);
    // The signal is emitted by hand, once before and once after dispose. Only the first may be
    // counted, so the total is 1; a connection left behind would make it 2.
    emit engine.warnings({error});
    boundary.dispose();
    emit engine.warnings({error});
    EXPECT_EQ(crashes, 1);
}

// Loads the crash view directly, without a failing view or a boundary, so its look is tested by
// itself.
class CrashView : public osvara::test::QmlTest {};

TEST_F(CrashView, ShowsItsTextOnWhiteWithoutWarnings)
{
    QQuickItem *root = load("import Osvara\nAppCrashErrorView {}", {}, {800, 600});
    ASSERT_NE(root, nullptr);
    auto *text = find<QQuickItem>(u"appCrashErrorText"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), u"We are fixing this issue"_s);
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 18);
    EXPECT_EQ(text->property("font").value<QFont>().weight(), QFont::DemiBold);
    // The position is mapped to the root first, since the text's own y is relative to its parent.
    EXPECT_GE(text->mapToItem(root, QPointF(0, 0)).y(), 20);
    EXPECT_EQ(root->property("backgroundColor").value<QColor>(), QColor(Qt::white));
}

} // namespace
