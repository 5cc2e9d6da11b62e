// The running window: a root view, or a view inside it, that fails to build shows the crash view and
// the failure reaches the reporter.
#include "app/root_view_boundary.h"
#include "core/device/platform_information.h"
#include "core/error/error_reporter.h"
#include "wait.h"

#include <QFile>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

class RecordingClient : public ErrorReportClient {
public:
    Future<Expected<Done, QString>> captureEvent(const QJsonObject &event) override
    {
        events << event;
        // Answers success at once, so that sending does not have to wait for a network reply.
        return Future<Expected<Done, QString>>::ready(Done{});
    }
    QList<QJsonObject> events;
};

class RootViewBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        const PlatformFacts f = PlatformInformation::macOSExample();
        AppDeviceInformation info;
        info.package = {f.appName, f.packageName, f.version, f.buildNumber};
        info.device = {f.deviceId, f.isPhysicalDevice, f.os, f.brand, f.model, f.deviceVersion, f.sdk};
        client = std::make_shared<RecordingClient>();
        // Only the last link is a fake: the event passes through the real reporter and its client
        // adapter, so the tests see it as it would be sent.
        reporter = std::make_shared<ErrorReporter>(
            std::make_shared<SenrtyClientReporter>(client, info, Environment::prod));
        // The Osvara module is found under this resource path; without it the import in the test's
        // root file would fail and look like a broken root.
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        view.resize(640, 480);
    }

    QUrl write(const QString &name, const QByteArray &qml)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qml);
        // The file is flushed and closed when f goes out of scope on return, so the content is
        // complete before the engine loads the URL.
        return QUrl::fromLocalFile(f.fileName());
    }

    QQuickItem *show(const QUrl &root)
    {
        osvara::app::runRootView(view, root, {}, reporter);
        view.show();
        osvara::test::waitFor([&] { return view.isExposed(); });
        // Gives work queued during the load a turn before the root is read, since a failing root
        // has to be replaced by then.
        QCoreApplication::processEvents();
        // Read from the view at the end, because after a failure the root is the crash view and
        // not the item from the given file.
        return view.rootObject();
    }

    QString crashText()
    {
        // An empty result means that the crash text is missing or hidden, so a crash view that
        // exists but is not shown does not pass for a visible one.
        auto *text =
            view.rootObject() ? view.rootObject()->findChild<QQuickItem *>(u"appCrashErrorText"_s) : nullptr;
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    // Declared before the view, so the QML files are still on disk while the view is destroyed.
    QTemporaryDir dir;
    QQuickView view;
    std::shared_ptr<RecordingClient> client;
    std::shared_ptr<ErrorReporter> reporter;
};

TEST_F(RootViewBoundary, RootThatFailsToBuildShowsTheCrashView)
{
    // Missing is not a known type, so the root already fails to compile and no item of it is ever
    // created.
    QQuickItem *root = show(write(u"Root.qml"_s, "import QtQuick\nItem { Missing {} }\n"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), u"appCrashErrorView"_s);
    EXPECT_EQ(crashText(), u"We are fixing this issue"_s);
    ASSERT_EQ(client->events.size(), 1);
    EXPECT_EQ(client->events.first().value(u"level"_s), u"fatal"_s);
}

TEST_F(RootViewBoundary, ViewThatFailsLaterIsReplacedAndReported)
{
    // This page compiles, but its required title is never set, so it fails only when the boundary
    // creates it. That makes it a failure inside a root that is itself sound.
    const QUrl broken = write(u"Page.qml"_s, "import QtQuick\nItem { required property string title }\n");
    // The page is written first because its URL is pasted into the root's source here.
    const QByteArray rootQml = "import QtQuick\nimport Osvara\nItem {\n"
                               "  Text { objectName: \"header\"; text: \"Osvara\" }\n"
                               "  ViewErrorBoundary { y: 40; width: 640; height: 440; source: \"" +
                               broken.toString().toUtf8() + "\" }\n}\n";
    QQuickItem *root = show(write(u"Root.qml"_s, rootQml));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->objectName(), u"appCrashErrorView"_s); // the rest of the screen stays
    EXPECT_TRUE(root->findChild<QQuickItem *>(u"header"_s)->isVisible());
    EXPECT_EQ(crashText(), u"We are fixing this issue"_s);
    ASSERT_EQ(client->events.size(), 1);
    const QJsonObject exception =
        client->events.first().value(u"exception"_s).toObject().value(u"values"_s).toArray().at(0).toObject();
    // The engine's message names the unset property, which shows that the report carries the real
    // cause and not only the text shown to the user.
    EXPECT_TRUE(exception.value(u"value"_s).toString().contains(u"title"_s));
}

TEST_F(RootViewBoundary, WorkingRootIsShownAsIs)
{
    QQuickItem *root = show(write(u"Root.qml"_s, "import QtQuick\nRectangle { objectName: \"fine\" }\n"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), u"fine"_s);
    // A root that loads must send no event, otherwise the other tests' count of 1 would prove
    // little.
    EXPECT_TRUE(client->events.isEmpty());
}

} // namespace
