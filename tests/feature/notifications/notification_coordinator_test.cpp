// Clearing a delivered event: the key is claimed (no later banner), its banner closes, a 30-day
// tombstone is stored for the user and the system's delivered notification is taken away.
#include "core/storage/qent_storage.h"
#include "feature/notifications/memory_system_notification_center.h"
#include "feature/notifications/notification_center_channel.h"
#include "feature/notifications/notification_center_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/notification_keys.h"
#include "wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1'800'000'000'000LL;

class ClearDeliveredEvent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        center = std::make_shared<MemorySystemNotificationCenter>();
        NotificationCenterChannel::install(channels, center);
        NotificationCoordinator::Dependencies d;
        d.channels = &channels;
        d.currentUserId = [this] { return user; };
        d.nowMs = [this] { return now; };
        coordinator = std::make_unique<NotificationCoordinator>(d);
    }

    QJsonObject storedTombstones(const QString &userPart)
    {
        const auto text = core::QentStorage::instance().read(keys::cleanupTombstonesPrefix + u'.' + userPart);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }

    // A banner whose close is counted.
    std::shared_ptr<NotificationBannerHandle> banner(int &closes)
    {
        auto b = std::make_shared<NotificationBannerHandle>();
        b->close = [&closes] {
            ++closes;
            return core::Future<core::Done>::ready(core::Done{});
        };
        return b;
    }

    QTemporaryDir _dir;
    core::PlatformChannels channels;
    std::shared_ptr<MemorySystemNotificationCenter> center;
    std::optional<QString> user = u" user-7 "_s;
    qint64 now = kNow;
    std::unique_ptr<NotificationCoordinator> coordinator;
};

TEST_F(ClearDeliveredEvent, TrimmedKeyIsClaimedTombstonedAndRemovedFromTheSystemList)
{
    center->deliver(u"action:ap-1"_s, u"Approval required"_s, u"Run the fare calculator"_s);
    center->deliver(u"action:ap-2"_s, u"Approval required"_s, u"Another"_s);
    int closes = 0;
    coordinator->trackBanner(u"action:ap-1"_s, banner(closes));

    test::await(coordinator->clearDeliveredEvent(u"  action:ap-1 \n"_s));

    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(coordinator->hasBanner(u"action:ap-1"_s));
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"action:ap-2"_s});
    // claimed: a later banner for the same event is not shown
    EXPECT_TRUE(coordinator->isClaimed(u"action:ap-1"_s));
    EXPECT_FALSE(coordinator->claimSemanticKey(u"action:ap-1"_s));
    // the tombstone lives 30 days, under the trimmed user's key
    const QJsonObject tombstones = storedTombstones(u"user-7"_s);
    ASSERT_TRUE(tombstones.contains(u"action:ap-1"_s));
    EXPECT_EQ(qint64(tombstones.value(u"action:ap-1"_s).toDouble()), kNow + 2'592'000'000LL);
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"action:ap-1"_s));
    now = kNow + 2'592'000'000LL;
    EXPECT_FALSE(coordinator->hasCleanupTombstone(u"action:ap-1"_s));
}

TEST_F(ClearDeliveredEvent, BlankKeysChangeNothing)
{
    center->deliver(u"action:ap-1"_s, u"t"_s, u"b"_s);
    for (const QString &key : {QString(), u"   "_s, u"\t\n"_s}) {
        test::await(coordinator->clearDeliveredEvent(key));
        EXPECT_FALSE(coordinator->isClaimed(key));
    }
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"action:ap-1"_s});
    EXPECT_TRUE(storedTombstones(u"user-7"_s).isEmpty());
    EXPECT_FALSE(coordinator->claimSemanticKey(u"  "_s));
}

TEST_F(ClearDeliveredEvent, ExpiredTombstonesAreDroppedWhenTheMapIsWritten)
{
    test::await(coordinator->clearDeliveredEvent(u"action:old"_s));
    now = kNow + 2'592'000'000LL + 1;
    test::await(coordinator->clearDeliveredEvent(u"action:new"_s));
    const QJsonObject tombstones = storedTombstones(u"user-7"_s);
    EXPECT_FALSE(tombstones.contains(u"action:old"_s));
    EXPECT_TRUE(tombstones.contains(u"action:new"_s));
}

TEST_F(ClearDeliveredEvent, WithoutASignedInUserTheAnonymousStoreIsUsed)
{
    user.reset();
    test::await(coordinator->clearDeliveredEvent(u"action:a"_s));
    EXPECT_TRUE(storedTombstones(u"anonymous"_s).contains(u"action:a"_s));
    EXPECT_TRUE(storedTombstones(u"user-7"_s).isEmpty());
}

TEST_F(ClearDeliveredEvent, CompletesWhenThePlatformServesNoNotificationCentre)
{
    core::PlatformChannels none;
    NotificationCoordinator::Dependencies d;
    d.channels = &none;
    d.nowMs = [] { return kNow; };
    NotificationCoordinator bare(d);
    auto done = bare.clearDeliveredEvent(u"action:x"_s);
    ASSERT_TRUE(test::waitFor([&] { return done.isFinished(); }));
    EXPECT_TRUE(bare.isClaimed(u"action:x"_s));
}

TEST_F(ClearDeliveredEvent, ANewerBannerForTheKeyOutlivesTheCloseOfAnOlderOne)
{
    int firstCloses = 0;
    int secondCloses = 0;
    auto first = banner(firstCloses);
    coordinator->trackBanner(u"k"_s, first);
    coordinator->trackBanner(u"k"_s, banner(secondCloses));
    coordinator->bannerClosed(u"k"_s, first);
    EXPECT_TRUE(coordinator->hasBanner(u"k"_s));
    test::await(coordinator->clearDeliveredEvent(u"k"_s));
    EXPECT_EQ(firstCloses, 0);
    EXPECT_EQ(secondCloses, 1);
}

struct RemovalCase {
    const char *name;
    QString key;
    bool delivered;
    bool expected;
};

class RemoveDelivered : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemoveDelivered, AnswersWhatTheChannelReports)
{
    core::PlatformChannels channels;
    auto center = std::make_shared<MemorySystemNotificationCenter>();
    NotificationCenterChannel::install(channels, center);
    if (GetParam().delivered)
        center->deliver(u"assistant:m1"_s, u"t"_s, u"b"_s);
    NotificationCenterService service(&channels);
    EXPECT_EQ(test::await(service.removeDelivered(GetParam().key)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDelivered,
                         ::testing::Values(RemovalCase{"delivered", u" assistant:m1 "_s, true, true},
                                           RemovalCase{"notDelivered", u"assistant:m1"_s, false, false},
                                           RemovalCase{"blank", u"  "_s, true, false}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(RemoveDeliveredWithoutHandler, AnswersFalse)
{
    core::PlatformChannels channels;
    NotificationCenterService service(&channels);
    EXPECT_FALSE(test::await(service.removeDelivered(u"assistant:m1"_s)));
    EXPECT_FALSE(test::await(NotificationCenterService().removeDelivered(u"assistant:m1"_s)));
}

// The chat surfaces: the newest visible one with a conversation decides; seen answers are
// remembered once and failed reports queued; marker reports claim the key once.
class ChatSurfaces : public ClearDeliveredEvent {
protected:
    void SetUp() override
    {
        ClearDeliveredEvent::SetUp();
        NotificationCoordinator::Dependencies d;
        d.channels = &channels;
        d.currentUserId = [this] { return user; };
        d.nowMs = [this] { return now; };
        d.isForeground = [this] { return foreground; };
        d.sendPresence = [this](const std::optional<QString> &c) { presence << c.value_or(u"-"_s); };
        d.reportSeen = [this](const QString &, const QString &id) {
            seenReports << id;
            return core::Future<bool>::ready(reportsSucceed);
        };
        coordinator = std::make_unique<NotificationCoordinator>(d);
    }
    bool foreground = true;
    bool reportsSucceed = true;
    QStringList presence;
    QStringList seenReports;
};

TEST_F(ChatSurfaces, TheNewestVisibleSurfaceWithAConversationDecides)
{
    coordinator->updateChatSurface(u" c1 "_s, u"/chat"_s, u"page-a"_s, true);
    coordinator->updateChatSurface(u"c2"_s, u"/chat"_s, u"page-b"_s, false);
    EXPECT_EQ(coordinator->visibleChatConversation(), u"c1"_s);
    coordinator->updateChatSurface(u"c2"_s, u"/chat"_s, u"page-b"_s, true);
    EXPECT_EQ(coordinator->visibleChatConversation(), u"c2"_s);
    coordinator->clearChatSurface(u"page-b"_s);
    coordinator->clearChatSurface(u"page-unknown"_s); // nothing removed: no presence
    EXPECT_EQ(presence, (QStringList{u"c1"_s, u"c1"_s, u"c2"_s, u"c1"_s}));
    foreground = false;
    EXPECT_EQ(coordinator->visibleChatConversation(), std::nullopt);
}

TEST_F(ChatSurfaces, ASeenAnswerIsMarkedOnceAndAFailedReportQueued)
{
    int closes = 0;
    coordinator->trackBanner(u"assistant:a1"_s, banner(closes));
    coordinator->markAssistantMessageVisible(u"c1"_s, u"a1"_s); // no visible surface yet
    EXPECT_FALSE(coordinator->isAssistantMessageSeen(u"a1"_s));
    coordinator->updateChatSurface(u"c1"_s, u"/chat"_s, u"page"_s, true);
    coordinator->markAssistantMessageVisible(u"c2"_s, u"a1"_s); // another conversation
    EXPECT_FALSE(coordinator->isAssistantMessageSeen(u"a1"_s));
    reportsSucceed = false;
    coordinator->markAssistantMessageVisible(u"c1"_s, u"a1"_s);
    coordinator->markAssistantMessageVisible(u"c1"_s, u"a1"_s); // repeats are ignored
    ASSERT_TRUE(test::waitFor([&] { return !coordinator->queuedSeenReports().isEmpty(); }));
    EXPECT_TRUE(coordinator->isAssistantMessageSeen(u"a1"_s));
    EXPECT_TRUE(coordinator->isClaimed(u"assistant:a1"_s));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(seenReports, QStringList{u"a1"_s});
    EXPECT_EQ(coordinator->queuedSeenReports(), QStringList{u"c1|a1"_s});
    EXPECT_EQ(coordinator->recordedSurfaces(), QStringList{u"inline:a1"_s});
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"assistant:a1"_s));
    // A seen answer is no marker; an unseen one is, once.
    coordinator->markAssistantMarkerVisible(u"c1"_s, u"a1"_s);
    coordinator->markAssistantMarkerVisible(u"c1"_s, u"a2"_s);
    coordinator->markAssistantMarkerVisible(u"c1"_s, u"a2"_s);
    EXPECT_EQ(coordinator->recordedSurfaces(), (QStringList{u"inline:a1"_s, u"marker:a2"_s}));
}

} // namespace
