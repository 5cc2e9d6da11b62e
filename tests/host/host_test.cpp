/*
 * Tests the pieces of the program's host: the update channel, the plugin registry, the
 * single-instance claim, the main window's frame and the guard around a handler that throws. Each
 * test builds its own objects and shares none with the others. What has to outlive an object goes
 * into a temporary folder or into QSettings, where the window test removes its key before and
 * after.
 */
#include "host/host_application.h"
#include "host/host_plugins.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"
#include "host/update_channel.h"
#include "wait.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;

TEST(UpdateChannel, AnswersFalseUntilAnUpdaterExistsAndNothingElse)
{
    PlatformChannels channels;
    host::UpdateChannel::install(channels);
    MethodResult check =
        test::await(channels.invokeMethod(kUpdatesChannel, QStringLiteral("checkForUpdates")));
    EXPECT_EQ(check.kind, MethodResult::Kind::success);
    EXPECT_EQ(check.value, QVariant(false));
    MethodResult other = test::await(channels.invokeMethod(kUpdatesChannel, QStringLiteral("install")));
    EXPECT_EQ(other.kind, MethodResult::Kind::notImplemented);
    // A channel that nothing was installed on also answers notImplemented, so the caller gets a
    // finished result instead of waiting for one.
    MethodResult unknown = test::await(channels.invokeMethod(QStringLiteral("osvara/notification_center"),
                                                             QStringLiteral("removeDelivered")));
    EXPECT_EQ(unknown.kind, MethodResult::Kind::notImplemented);
}

TEST(HostPlugins, EveryServiceOnceInOrder)
{
    PlatformChannels channels;
    host::HostPluginRegistry registry(channels);
    host::registerHostPlugins(registry);
    // The second call must add nothing: the list still equals hostPluginKeys(), order included,
    // and holds 24 entries rather than 48.
    host::registerHostPlugins(registry);
    EXPECT_EQ(registry.registered(), host::hostPluginKeys());
    EXPECT_EQ(registry.registered().size(), 24);
}

TEST(SingleInstance, SecondLaunchHandsOverToTheFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host::SingleInstance first(folder.path());
    ASSERT_EQ(first.claim().outcome, host::SingleInstance::Outcome::first);
    int activations = 0;
    QObject::connect(&first, &host::SingleInstance::activationRequested, &first, [&] { ++activations; });
    host::SingleInstance second(folder.path());
    EXPECT_EQ(second.claim().outcome, host::SingleInstance::Outcome::forwarded);
    // Read without a further wait, so the first instance must have emitted its signal by the time
    // the second claim returns.
    EXPECT_EQ(activations, 1);
}

TEST(MainHostWindow, KeepsItsFrameAndMinimumSize)
{
    QSettings().remove(host::MainHostWindow::kAutosaveName);
    {
        host::MainHostWindow window;
        window.restoreFrame();
        EXPECT_EQ(window.minimumSize(), QSize(800, 600));
        EXPECT_GE(window.width(), 800);
        window.setGeometry(QRect(40, 50, 900, 700));
        window.saveFrame();
    }
    host::MainHostWindow restored;
    restored.restoreFrame();
    EXPECT_EQ(restored.geometry(), QRect(40, 50, 900, 700));
    // A stored frame below the minimum, here 300 by 200, must come back as 800 by 600 and not
    // shrink the window.
    QSettings().setValue(host::MainHostWindow::kAutosaveName + QStringLiteral("/frame"),
                         QRect(0, 0, 300, 200));
    host::MainHostWindow small;
    small.restoreFrame();
    EXPECT_EQ(small.size(), QSize(800, 600));
    QSettings().remove(host::MainHostWindow::kAutosaveName);
}

TEST(HostApplication, AnExceptionThatEscapesAHandlerReachesTheBoundary)
{
    std::exception_ptr seen;
    // The lambda throws before it can return a value, so the false result comes from
    // deliverGuarded itself, which passes the exception to the handler as an exception_ptr.
    const bool handled =
        host::HostApplication::deliverGuarded([]() -> bool { throw std::runtime_error("escaped a handler"); },
                                              [&](std::exception_ptr e) { seen = e; });
    EXPECT_FALSE(handled);
    ASSERT_TRUE(seen);
    EXPECT_THROW(std::rethrow_exception(seen), std::runtime_error);
    // Without a handler the exception passes on unchanged.
    EXPECT_THROW(host::HostApplication::deliverGuarded([]() -> bool { throw std::logic_error("x"); }, {}),
                 std::logic_error);
    EXPECT_TRUE(host::HostApplication::deliverGuarded([] { return true; }, {}));
}
