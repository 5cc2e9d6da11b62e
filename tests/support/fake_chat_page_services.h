/*
 * Page code under test calls these classes through the chat page's service interfaces, and the
 * test then reads back what was asked as short text lines. Most answers come at once from public
 * fields the test sets beforehand; the offer after onboarding is the one that waits for the test.
 * Two fakes also drive the page: one announces a changed balance, the other fires terminal run
 * events at the registered listeners. Two hand out closures that point back at themselves, so
 * those objects must outlive the page code holding the closures.
 */
#pragma once
// Stand-ins for what the chat page runs on besides the chat: the profile and balance, the journey
// and lessons, the agent rating prompt, the notification reports and offers. Each records what it
// was asked.
#include "feature/chat/controller/page/chat_page_services.h"

#include <QMap>
#include <QStringList>
#include <functional>

namespace osvara::test {

// The notification offers: calls recorded ("refresh", "view", "offer", "dismiss"), the offer after
// onboarding held until the test answers it, its can-offer test kept.
class FakeNotificationOffers final : public chat::ChatNotificationOffers {
public:
    void refreshAccess() override { calls << QStringLiteral("refresh"); }
    void setView(QObject *v) override
    {
        view = v;
        calls << QStringLiteral("view");
    }
    core::Future<bool> considerPostOnboarding(std::function<bool()> test) override
    {
        calls << QStringLiteral("offer");
        // The test is kept and not run here, so a test can change the page's state first and then
        // call canOffer() to see what the page would decide.
        canOffer = std::move(test);
        // Each call starts a fresh promise, so settling `offer` answers the latest call only.
        offer = core::Promise<bool>();
        return offer.future();
    }
    void dismissSlowResponse() override { calls << QStringLiteral("dismiss"); }
    QUrl slotSource() const override { return source; }
    QObject *access() override { return accessObject; }

    QStringList calls;
    QObject *view = nullptr;
    std::function<bool()> canOffer;
    core::Promise<bool> offer;
    QUrl source;
    QObject *accessObject = nullptr;
};

class FakeProfileCredits final : public chat::ChatProfileCredits {
    Q_OBJECT
public:
    using ChatProfileCredits::ChatProfileCredits;

    QString fullName() const override { return name; }
    qint64 balanceCredits() const override { return balance; }
    int successfulLoadRevision() const override { return revision; }
    void refreshUser() override { calls << QStringLiteral("refreshUser"); }
    void loadCredits() override { calls << QStringLiteral("loadCredits"); }

    // A balance load finished.
    void loaded(qint64 credits)
    {
        balance = credits;
        // The revision rises even when the balance is the same, so a reader can tell a repeated
        // load from none. It is set before the signal, so slots that read back see the new values.
        ++revision;
        emit changed();
    }
    int creditLoads() const { return int(calls.count(QStringLiteral("loadCredits"))); }

    QString name;
    qint64 balance = 0;
    int revision = 0;
    QStringList calls;
};

class FakeJourneyLessons final : public chat::ChatJourneyLessons {
public:
    core::Future<core::Done> load(bool hasConversations) override
    {
        // The flag goes into the line, as in "load:true", so one comparison checks both the call
        // and its argument.
        calls << QStringLiteral("load:") +
                     (hasConversations ? QStringLiteral("true") : QStringLiteral("false"));
        return core::Future<core::Done>::ready({});
    }
    bool firstUseLessonOffered() const override { return offered; }
    core::Future<bool> startFirstUseLessonIfEligible() override
    {
        calls << QStringLiteral("startFirstUse");
        return core::Future<bool>::ready(true);
    }
    void maybeStartContextualLesson(const QString &lesson, const QString &source) override
    {
        calls << QStringLiteral("contextual:") + lesson + QLatin1Char(':') + source;
    }
    bool guidanceActive() const override { return guidance; }
    void loadJourney() override { calls << QStringLiteral("journey"); }

    bool offered = false;
    bool guidance = false; // a lesson or discovery tip is on screen
    QStringList calls;
};

class FakeAgentRating final : public chat::AgentRatingPrompt {
public:
    core::Future<bool> load(const QString &packId) override
    {
        // The pack id is part of each line, so a rating of 4 for pack "p1" later reads
        // "save:p1:4".
        calls << QStringLiteral("load:") + packId;
        return core::Future<bool>::ready(shouldPrompt);
    }
    core::Future<core::Done> markPromptShown(const QString &packId) override
    {
        calls << QStringLiteral("shown:") + packId;
        return core::Future<core::Done>::ready({});
    }
    core::Future<bool> save(const QString &packId, int rating) override
    {
        calls << QStringLiteral("save:") + packId + QLatin1Char(':') + QString::number(rating);
        return core::Future<bool>::ready(true);
    }

    bool shouldPrompt = true;
    QStringList calls;
};

// The notification reports, each as one line.
struct RecordedReports {
    QStringList lines;
    // The closures capture this object, so it must stay in place and alive while the returned
    // reports are in use.
    chat::ChatSurfaceReports reports()
    {
        chat::ChatSurfaceReports r;
        // The second and third arguments are dropped; a line such as "surface:c1:hidden" keeps
        // only the conversation and the visibility.
        r.updateChatSurface = [this](const QString &conversation, const QString &, const QString &,
                                     bool visible) {
            lines << QStringLiteral("surface:") + conversation +
                         (visible ? QStringLiteral(":shown") : QStringLiteral(":hidden"));
        };
        r.clearChatSurface = [this](const QString &) { lines << QStringLiteral("clear"); };
        r.markAssistantMessageVisible = [this](const QString &conversation, const QString &id) {
            lines << QStringLiteral("seen:") + conversation + QLatin1Char(':') + id;
        };
        r.markAssistantMarkerVisible = [this](const QString &conversation, const QString &id) {
            lines << QStringLiteral("marker:") + conversation + QLatin1Char(':') + id;
        };
        return r;
    }
};

// Terminal scheduled-run events the test fires; records how many listeners are registered.
class RecordingScheduledRuns final : public chat::ScheduledRunNotifications {
public:
    // Returns the function that unregisters this callback. It removes by id, so other listeners
    // stay, and a second call finds nothing to remove.
    std::function<void()> addTerminalListener(std::function<void()> callback) override
    {
        // Ids count up from 1 and the map is sorted by key, so listeners fire in the order they
        // were registered.
        const int id = ++_nextId;
        listeners.insert(id, std::move(callback));
        ++added;
        return [this, id] { listeners.remove(id); };
    }
    // One terminal run event.
    void finishRun()
    {
        // Iterating a copy lets a listener unregister itself or add another while it runs. One
        // removed during the round is still called in it; one added waits for the next event.
        const auto copy = listeners;
        for (const auto &listener : copy)
            listener();
    }

    QMap<int, std::function<void()>> listeners;
    // Counts registrations and does not fall on removal; listeners.size() gives those still
    // registered.
    int added = 0;

private:
    int _nextId = 0;
};

} // namespace osvara::test
