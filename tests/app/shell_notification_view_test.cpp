// The view a shell page hands to the permission flows: its route counts as current only while the
// shell is on top of the root navigator, nothing moves and no modal popup covers it; a page the
// flows ask for through the page's handle is pushed on the root and its pop reaches the handle.
#include "app/shell_notification_view.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::app {
namespace {

TEST(ShellNotificationView, TheRouteIsCurrentOnlyWithTheShellOnTopAndNothingOverIt)
{
    struct Case {
        const char *name;
        bool pageCurrent;
        bool shellOnTop;
        bool busyOrCovered;
        bool current;
        bool settled;
    };
    const Case cases[] = {
        {"all calm", true, true, false, true, true},
        {"another root route on top", true, false, false, false, true},
        {"moving or a modal popup", true, true, true, false, false},
        {"the page's own stack has a route above", false, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notifications::NotificationViewHandle handle;
        handle.setProperty("routeCurrent", c.pageCurrent);
        ShellNotificationView::Root root;
        root.shellOnTop = [&c] { return c.shellOnTop; };
        root.busyOrCovered = [&c] { return c.busyOrCovered; };
        ShellNotificationView view(&handle, root);
        EXPECT_TRUE(view.isShown());
        EXPECT_EQ(view.isRouteCurrent(), c.current);
        EXPECT_EQ(view.isRouteSettled(), c.settled);
    }
}

TEST(ShellNotificationView, AGoneHandleIsNotShown)
{
    auto *handle = new notifications::NotificationViewHandle;
    ShellNotificationView view(handle, {});
    EXPECT_TRUE(view.isShown());
    delete handle;
    EXPECT_FALSE(view.isShown());
    EXPECT_FALSE(view.isRouteCurrent());
}

TEST(ShellNotificationView, APageTheHandleAsksForIsPushedAndItsPopReachesTheHandle)
{
    notifications::NotificationViewHandle handle;
    QStringList pushed;
    core::Promise<core::Done> popped;
    ShellNotificationView::Root root;
    root.push = [&](const QString &route) -> std::optional<core::Future<core::Done>> {
        pushed << route;
        return popped.future();
    };
    ShellNotificationView view(&handle, root);
    auto back = handle.pushNamed(u"/notification-settings"_s);
    EXPECT_EQ(pushed, QStringList{u"/notification-settings"_s});
    EXPECT_FALSE(back.isFinished());
    popped.resolve({});
    EXPECT_TRUE(test::waitFor([&] { return back.isFinished(); }));

    // Without a navigator nothing is pushed and the flow goes on at once.
    root.push = [](const QString &) -> std::optional<core::Future<core::Done>> { return std::nullopt; };
    notifications::NotificationViewHandle second;
    ShellNotificationView without(&second, root);
    auto at = second.pushNamed(u"/notification-settings"_s);
    EXPECT_TRUE(test::waitFor([&] { return at.isFinished(); }));
}

} // namespace
} // namespace osvara::app
