/*
 * Checks what the update overlay's buttons do. openStore() first asks the host over the updates
 * channel to start a check, and if that does not work it opens the store address, or shows a toast
 * when it cannot. later() and exitFinished() close an optional overlay in two steps. The fixture
 * replaces the host with a channel handler and the opener with a lambda, records the calls to
 * both, and reads toasts from the shared queue.
 */
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "core/update/update_overlay_actions.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara::core;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

class UpdateOverlayActionsTest : public ::testing::Test {
protected:
    void SetUp() override { SnackbarQueue::instance().attachOverlay(&overlay); }
    void TearDown() override
    {
        SnackbarQueue::instance().reset();
        SnackbarQueue::instance().detachOverlay(&overlay);
    }
    // Sets the host's answer and records the method asked for. An empty answer installs no
    // handler, which stands for a host that does not know the channel.
    void host(std::optional<MethodResult> answer)
    {
        if (!answer)
            return;
        channels.setHandler(kUpdatesChannel, [this, answer](const MethodCall &call) {
            calls << call.method;
            return Future<MethodResult>::ready(*answer);
        });
    }
    // The request takes the force flag, message, store address, title and version in that order.
    // The opener records the address and returns openResult as it is when called.
    std::unique_ptr<UpdateOverlayActions> make(std::optional<QString> store, bool forced = true)
    {
        UpdateOverlayRequest r{forced, u"Please update"_s, store, u"New version"_s, u"2.0"_s};
        return std::make_unique<UpdateOverlayActions>(r, channels, [this](const QUrl &u) {
            opened << u;
            return openResult;
        });
    }
    // Joins title and message of the current toast, or gives an empty string if there is none, so
    // one comparison covers both.
    QString toast()
    {
        SnackbarController *c = SnackbarQueue::instance().current();
        return c ? c->view().titleText.text + u'|' + c->view().messageText.text : QString();
    }
    void run(UpdateOverlayActions &a)
    {
        auto f = a.openStore();
        ASSERT_TRUE(waitFor([&] { return f.isFinished(); }));
    }
    QObject overlay;
    PlatformChannels channels;
    QStringList calls;
    QList<QUrl> opened;
    bool openResult = true;
};

TEST_F(UpdateOverlayActionsTest, HostThatStartsACheckOpensNothing)
{
    // A store address is set as well, so the empty list of opened addresses shows that the host's
    // yes ends the action there.
    host(MethodResult::success(true));
    auto a = make(u"https://example.test/get"_s);
    run(*a);
    EXPECT_EQ(calls, QStringList{u"checkForUpdates"_s});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(toast(), QString());
}

// The first three values after the name are inputs, and opens and toast are what must follow from
// them.
struct FallbackCase {
    const char *name;
    std::optional<MethodResult> answer;
    std::optional<QString> store;
    bool openResult;
    int opens;
    const char *toast;
};

TEST_F(UpdateOverlayActionsTest, FallsBackToTheStoreAddress)
{
    // False, an error, "not implemented" and a missing handler all lead to the store address. It
    // is trimmed, and a blank one counts as not configured. Just http and https reach the opener:
    // the file and javascript rows expect 0 opens, while the row where opening fails expects 1.
    // Those three rows end in the same toast.
    const FallbackCase cases[] = {
        {"false, no address", MethodResult::success(false), std::nullopt, true, 0,
         "Update unavailable|The update link is not configured yet."},
        {"no handler, blank address", std::nullopt, u"   "_s, true, 0,
         "Update unavailable|The update link is not configured yet."},
        {"error, https", MethodResult::error(u"x"_s, u"y"_s), u" https://example.test/get "_s, true, 1, ""},
        {"not implemented, http", MethodResult::notImplemented(), u"http://example.test/get"_s, true, 1, ""},
        {"open fails", MethodResult::success(false), u"https://example.test/get"_s, false, 1,
         "Update unavailable|We could not open the update link."},
        {"file address refused", MethodResult::success(false), u"file:///usr/bin/xterm"_s, true, 0,
         "Update unavailable|We could not open the update link."},
        {"custom scheme refused", MethodResult::success(false), u"javascript:alert(1)"_s, true, 0,
         "Update unavailable|We could not open the update link."},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh channels drop the handler of the row before; otherwise the row without a handler
        // would still get the old answer.
        channels = PlatformChannels();
        opened.clear();
        openResult = c.openResult;
        // A toast from the row before would otherwise still be current and be read as this row's
        // result.
        SnackbarQueue::instance().reset();
        host(c.answer);
        auto a = make(c.store);
        run(*a);
        EXPECT_EQ(opened.size(), c.opens);
        // first() must not be called on an empty list, so the scheme is checked just where an
        // address was opened; four letters cover both http and https.
        if (c.opens) {
            EXPECT_EQ(opened.first().scheme().left(4), u"http"_s);
        }
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
    }
}

TEST_F(UpdateOverlayActionsTest, TextsAndDefaults)
{
    UpdateOverlayRequest blank{false, u"  "_s, std::nullopt, u" "_s, u"  "_s};
    UpdateOverlayActions a(blank, channels);
    EXPECT_EQ(a.title(), u"Update available"_s);
    EXPECT_EQ(a.message(), u"A newer version of the app is available."_s);
    // A blank version has no default text, unlike the title and message, and gives an empty line.
    EXPECT_EQ(a.versionLine(), QString());
    auto b = make(std::nullopt);
    EXPECT_EQ(b->title(), u"New version"_s);
    EXPECT_EQ(b->versionLine(), u"Version 2.0"_s);
}

TEST_F(UpdateOverlayActionsTest, LaterIsRefusedWhenForcedAndOnlyOnceOtherwise)
{
    auto forced = make(std::nullopt, true);
    int closeRequests = 0, dismissals = 0;
    QObject::connect(forced.get(), &UpdateOverlayActions::closeRequested, &overlay, [&] { ++closeRequests; });
    forced->later();
    // No exit is under way here, so the call must leave the overlay open.
    forced->exitFinished();
    EXPECT_EQ(closeRequests, 0);
    EXPECT_FALSE(forced->closing());

    auto optional = make(std::nullopt, false);
    QObject::connect(optional.get(), &UpdateOverlayActions::closeRequested, &overlay,
                     [&] { ++closeRequests; });
    QObject::connect(optional.get(), &UpdateOverlayActions::dismissed, &overlay, [&] { ++dismissals; });
    // The first call only asks for the exit. The overlay counts as dismissed once exitFinished()
    // reports its end, so there are no dismissals yet.
    optional->later();
    optional->later(); // during the exit: nothing
    // The counter is shared with the forced overlay, which left it at 0, so the 1 comes from the
    // two calls above.
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(dismissals, 0);
    optional->exitFinished();
    // A repeated report must not dismiss a second time.
    optional->exitFinished();
    EXPECT_EQ(dismissals, 1);
}

} // namespace
