// The desktop's notification service over D-Bus, against a stand-in server on a private session
// bus: what Notify carries, replacement and closing by key, a click, and the in-memory list when
// the bus has no such service.
#include "fake_notification_server.h"
#include "feature/notifications/freedesktop_notification_center.h"
#include "feature/notifications/memory_system_notification_center.h"
#include "wait.h"

#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

// Checks only that there is a bus; each test makes its own server and centre. The centre uses the
// shared session connection and the server a second one. Skipping in SetUp keeps the test body
// from running.
class FreedesktopCenter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "No session bus: this suite runs under dbus-run-session";
    }
};

TEST_F(FreedesktopCenter, NotifyCarriesTheTitleAndBodyAndAClickOpensTheKey)
{
    test::FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    FreedesktopNotificationCenter center(QDBusConnection::sessionBus());
    QStringList clicked;
    center.setActivationHandler([&](const QString &key) { clicked << key; });

    // Delivery doesn't wait for the service: the key is listed at once, while the id comes later
    // with Notify's reply. That is why the test waits for the id before it delivers again.
    center.deliver(u"action:ap1"_s, u"Approval required"_s, u"Run the fare calculator"_s);
    ASSERT_TRUE(test::waitFor([&] { return server.notified.size() == 1; }));
    EXPECT_EQ(server.notified[0].app, u"Osvara"_s);
    EXPECT_EQ(server.notified[0].title, u"Approval required"_s);
    EXPECT_EQ(server.notified[0].body, u"Run the fare calculator"_s);
    EXPECT_EQ(server.notified[0].replaces, 0u);
    EXPECT_TRUE(server.notified[0].actions.contains(u"default"_s));
    EXPECT_EQ(center.deliveredKeys(), QStringList{u"action:ap1"_s});

    // A second delivery for the key replaces the first once its id is known.
    ASSERT_TRUE(
        test::waitFor([&] { return center.notificationId(u"action:ap1"_s) == server.notified[0].id; }));
    center.deliver(u"action:ap1"_s, u"Approval required"_s, u"Again"_s);
    ASSERT_TRUE(test::waitFor([&] { return server.notified.size() == 2; }));
    EXPECT_EQ(server.notified[1].replaces, server.notified[0].id);

    // The replacement kept the first id: the server gave 1, was asked to replace 1 and answered 1.
    // A click on it must therefore still lead back to the key, and exactly once.
    server.click(server.notified[0].id);
    ASSERT_TRUE(test::waitFor([&] { return !clicked.isEmpty(); }));
    EXPECT_EQ(clicked, QStringList{u"action:ap1"_s});
}

// Covers both moments of a removal. For m1 the id is known, so the close can go out at once; for
// m2 it isn't, so the centre has to remember the removal and close the notification when Notify
// answers. The ids are 1 and 2, and the closed list ends up in that order.
TEST_F(FreedesktopCenter, RemovingAKeyClosesItsNotificationEvenBeforeItsIdArrived)
{
    test::FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    FreedesktopNotificationCenter center(QDBusConnection::sessionBus());
    center.deliver(u"assistant:m1"_s, u"Your answer is ready"_s, u"The fare is 12 EUR"_s);
    ASSERT_TRUE(test::waitFor([&] { return server.notified.size() == 1; }));
    ASSERT_TRUE(test::waitFor([&] { return center.notificationId(u"assistant:m1"_s).has_value(); }));
    EXPECT_TRUE(center.removeDelivered(u"assistant:m1"_s));
    ASSERT_TRUE(test::waitFor([&] { return server.closed.size() == 1; }));
    EXPECT_EQ(server.closed[0], server.notified[0].id);
    // The key was forgotten by the first removal, so a second one finds nothing and says so.
    EXPECT_FALSE(center.removeDelivered(u"assistant:m1"_s));

    center.deliver(u"assistant:m2"_s, u"Your answer is ready"_s, u"Second"_s);
    EXPECT_TRUE(center.removeDelivered(u"assistant:m2"_s)); // still waiting for Notify's answer
    ASSERT_TRUE(test::waitFor([&] { return server.closed.size() == 2; }));
    EXPECT_EQ(server.closed[1], server.notified[1].id);
    EXPECT_TRUE(center.deliveredKeys().isEmpty());
}

// Bodies that look like markup, and what a markup-reading service must be sent for each: the text
// as the user is to read it, never a tag, a link or a picture the service would fetch.
struct MarkupBody {
    QString body;
    QString escaped;
};

// The ampersand is escaped like the angle brackets, so a body that already holds "&lt;b&gt;"
// becomes "&amp;lt;b&amp;gt;" and the user reads the very characters that were sent. Double quotes
// turn into &quot; while single quotes stay as they are.
const QList<MarkupBody> markupBodies = {
    {u"Fares & taxes"_s, u"Fares &amp; taxes"_s},
    {u"<img src=\"http://127.0.0.1:9/beacon\">"_s,
     u"&lt;img src=&quot;http://127.0.0.1:9/beacon&quot;&gt;"_s},
    {u"<a href='https://x.test'>link</a>"_s, u"&lt;a href='https://x.test'&gt;link&lt;/a&gt;"_s},
    {u"<b>bold</b> <i>it</i> <u>under</u>"_s,
     u"&lt;b&gt;bold&lt;/b&gt; &lt;i&gt;it&lt;/i&gt; &lt;u&gt;under&lt;/u&gt;"_s},
    {u"&lt;b&gt; already escaped"_s, u"&amp;lt;b&amp;gt; already escaped"_s},
    {u"1 < 2 > 0"_s, u"1 &lt; 2 &gt; 0"_s},
    {u"plain words"_s, u"plain words"_s},
};

TEST_F(FreedesktopCenter, TheBodyIsEscapedOnlyWhereTheServiceReadsMarkup)
{
    for (const bool markup : {true, false}) {
        SCOPED_TRACE(markup ? "markup service" : "plain service");
        // Made anew in each pass: its destructor gives up the bus name at the end of the pass, so
        // the next server can register it.
        test::FakeNotificationServer server;
        if (markup)
            server.capabilities << u"body-markup"_s;
        ASSERT_TRUE(server.start());
        FreedesktopNotificationCenter center(QDBusConnection::sessionBus());
        // Each body gets its own key, from a0 to a6, so no delivery replaces another and the
        // server's list can be compared index by index.
        for (qsizetype i = 0; i < markupBodies.size(); ++i)
            center.deliver(u"assistant:a"_s + QString::number(i), u"Tom & <b>Jerry</b>"_s,
                           markupBodies[i].body);
        ASSERT_TRUE(test::waitFor([&] { return server.notified.size() == markupBodies.size(); }));
        // Seven deliveries, one question: the answer is kept by the centre, and deliveries made
        // before it arrives must not ask again.
        EXPECT_EQ(server.capabilityQuestions, 1);
        for (qsizetype i = 0; i < markupBodies.size(); ++i) {
            EXPECT_EQ(server.notified[i].title, u"Tom & <b>Jerry</b>"_s); // a title is never markup
            EXPECT_EQ(server.notified[i].body, markup ? markupBodies[i].escaped : markupBodies[i].body)
                << markupBodies[i].body.toStdString();
        }
    }
}

// The error reply comes after deliver() has returned, so the failure is reported through the
// handler. The key must be gone by then, or the centre would list a notification that was never
// shown.
TEST_F(FreedesktopCenter, ARefusedNotifyIsReportedAndLeavesNoKeyBehind)
{
    test::FakeNotificationServer server;
    server.refuseNotify = true;
    ASSERT_TRUE(server.start());
    FreedesktopNotificationCenter center(QDBusConnection::sessionBus());
    QStringList failed;
    center.setDeliveryFailedHandler([&](const QString &key) { failed << key; });
    center.deliver(u"action:ap1"_s, u"Approval required"_s, u"Run it"_s);
    ASSERT_TRUE(test::waitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed, QStringList{u"action:ap1"_s});
    EXPECT_TRUE(center.deliveredKeys().isEmpty());
}

TEST_F(FreedesktopCenter, WithoutTheServiceTheInMemoryListStandsIn)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // A bus may start a service by itself when its name is called. On such a bus the name counts
    // as present even with nobody running, and the first expectation below could not hold.
    const auto activatable = bus.interface()->activatableServiceNames();
    if (activatable.isValid() && activatable.value().contains(u"org.freedesktop.Notifications"_s))
        GTEST_SKIP() << "This bus starts a notification service on demand";
    EXPECT_NE(dynamic_cast<MemorySystemNotificationCenter *>(desktopNotificationCenter(bus).get()), nullptr);
    test::FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    // The same call now yields the other class, so the choice is made when the function is called,
    // by what the bus offers at that moment.
    EXPECT_NE(dynamic_cast<FreedesktopNotificationCenter *>(desktopNotificationCenter(bus).get()), nullptr);
}

} // namespace
