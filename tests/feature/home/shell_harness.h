/*
 * Runs a MainShellController without a real backend by building its Services from callbacks bound
 * to the fields of one harness object. A test sets inputs such as the clock, the chat snapshot or
 * the two answers, makes a shell, then reads back what it stored, called or claimed. Reads and
 * stores go to the same map, so a second shell made from the same harness finds what the first one
 * stored. The callbacks hold a pointer to the harness, which must therefore outlive the shells
 * made from it.
 */
#pragma once
// A shell controller over fakes: storage in a map, a clock the test moves, a journey that hands out
// the milestones the test queues, and a chat whose loads the test finishes.
#include "feature/chat/controller/workspace_slots.h"
#include "feature/home/controller/main_shell_controller.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <memory>

namespace osvara::test {

class FakeJourney final : public home::ShellJourney {
public:
    core::Future<core::Done> load() override
    {
        ++loads;
        return core::Future<core::Done>::ready(core::Done{});
    }
    core::Future<std::optional<journey::JourneyMilestone>> claimMilestone() override
    {
        ++claims;
        // The claim stays open: its promise waits in the queue until answer() resolves it, so the
        // test decides when a milestone arrives.
        claimed.emplace_back();
        return claimed.back().future();
    }
    core::Future<core::Done> acknowledgeMilestone(const journey::JourneyMilestone &milestone) override
    {
        acknowledged << milestone.id;
        return core::Future<core::Done>::ready(core::Done{});
    }
    void event(const QString &name, const std::optional<QString> &) override { events << name; }

    // Answers the oldest claim still open.
    void answer(const std::optional<journey::JourneyMilestone> &milestone)
    {
        // At least one claim must be open, since front() needs a non-empty queue. The promise is
        // taken out before it resolves, so a claim made during the resolution joins a queue that
        // no longer holds this one.
        core::Promise<std::optional<journey::JourneyMilestone>> p = claimed.front();
        claimed.pop_front();
        p.resolve(milestone);
    }

    int loads = 0;
    int claims = 0;
    std::deque<core::Promise<std::optional<journey::JourneyMilestone>>> claimed;
    QStringList acknowledged;
    QStringList events;
};

struct ShellHarness {
    std::optional<QString> accountId = QStringLiteral("user-1");
    QHash<QString, QString> storage;
    QStringList writes; // "key=value", in order
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    core::ShellIntentController intents;
    chat::WorkspaceSlots workspace;
    FakeJourney journey;
    home::ShellChatSnapshot chat;
    QStringList chatCalls;
    std::vector<std::pair<QString, core::Promise<core::Done>>> loads;
    std::vector<std::optional<chat::ScheduledReplyContext>> replyContexts;
    // Without a value, checkForUpdates hands out a default-made future in place of a ready answer.
    std::optional<bool> updateAnswer = false;
    std::optional<bool> folderAnswer = true;
    // What the shell's route table reads when a shell is made.
    core::RouteHooks routeHooks;

    home::MainShellController::Services services()
    {
        home::MainShellController::Services s;
        s.intents = &intents;
        s.accountId = accountId;
        s.fullName = QStringLiteral("Ada Lovelace");
        // A key never stored reads as nullopt, which keeps it apart from a key stored with an
        // empty string.
        s.read = [this](const QString &key) -> std::optional<QString> {
            if (!storage.contains(key))
                return std::nullopt;
            return storage.value(key);
        };
        s.store = [this](const QString &key, const QString &value) {
            storage.insert(key, value);
            writes << key + QLatin1Char('=') + value;
        };
        s.now = [this] { return clock; };
        s.chatSnapshot = [this] { return chat; };
        s.clearMessages = [this] { chatCalls << QStringLiteral("clear"); };
        s.openConversation = [this](const QString &id) { chatCalls << QStringLiteral("open:") + id; };
        s.loadConversation = [this](const QString &id) {
            chatCalls << QStringLiteral("load:") + id;
            // Kept with its id so the test can resolve this load later, in whatever order it
            // likes.
            loads.emplace_back(id, core::Promise<core::Done>());
            return loads.back().second.future();
        };
        s.applyReplyContext = [this](const std::optional<chat::ScheduledReplyContext> &c) {
            replyContexts.push_back(c);
        };
        s.workspaceSlots = &workspace;
        s.journey = &journey;
        s.checkForUpdates = [this] {
            return updateAnswer ? core::Future<bool>::ready(*updateAnswer) : core::Future<bool>();
        };
        s.createFolder = [this](const QString &name) {
            chatCalls << QStringLiteral("folder:") + name;
            return core::Future<bool>::ready(folderAnswer.value_or(false));
        };
        s.routes = std::make_shared<core::RouteGenerator>(routeHooks);
        return s;
    }

    std::unique_ptr<home::MainShellController> shell(int initialIndex = 0,
                                                     std::optional<QVariantMap> chatArgs = std::nullopt)
    {
        return std::make_unique<home::MainShellController>(services(), initialIndex, chatArgs);
    }

    // This key and the next spell out the default accountId, so they don't follow a test that
    // changes that field.
    static QString destinationKey() { return QStringLiteral("macos_workspace_v2_user-1_destination"); }
    static QString conversationKey() { return QStringLiteral("macos_workspace_v2_user-1_conversation"); }
};

} // namespace osvara::test
