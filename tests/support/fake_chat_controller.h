#pragma once
// FakeChatController: a chat controller for view tests. The test publishes the UI state it wants
// the page to show and reads back the actions the page asked for; its parts are the real ones
// over fakes, so the composer's sends and stops are in `composerChat.calls`.
#include "core/async/qt_scheduler.h"
#include "fake_composer_ports.h"
#include "fake_history_port.h"
#include "fake_product_education.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"

#include <QList>
#include <QStringList>

namespace osvara::test {

class FakeChatController final : public chat::ChatControllerBase {
    Q_OBJECT
public:
    explicit FakeChatController(QObject *parent = nullptr) : ChatControllerBase(parent)
    {
        historyPort.echo = [this](const QString &call) { actions << call; };
        buildParts(ports());
    }
    ~FakeChatController() override { releaseParts(); }

    // Shows this state (the models follow its lists; the composer follows its work and conversation).
    void publish(chat::ChatUiState state)
    {
        composerChat.processing = state.busy;
        composerChat.open =
            state.conversationId.isEmpty() ? std::nullopt : std::optional(state.conversationId);
        setUiState(std::move(state));
        composer()->chatChanged();
    }

    void viewOpened() override { ++viewsOpened; }
    void newConversation() override { actions << QStringLiteral("new"); }
    void openConversation(const QString &conversationId) override
    {
        actions << QStringLiteral("open:") + conversationId;
    }
    void requestMoreConversations() override { actions << QStringLiteral("more"); }
    void saveAttachment(const QString &locator, const QString &fileName) override
    {
        actions << QStringLiteral("save:") + locator + QLatin1Char('|') + fileName;
    }

    // What the page's own behaviour runs, recorded in pageCalls.
    core::Future<core::Done> loadConversationList() override
    {
        pageCalls << QStringLiteral("loadConversations");
        if (!holdConversationList)
            return core::Future<core::Done>::ready({});
        conversationListLoad = core::Promise<core::Done>();
        return conversationListLoad.future();
    }
    core::Future<chat::OlderHistoryLoadResult> loadHistory(const QString &conversationId) override
    {
        pageCalls << QStringLiteral("loadHistory:") + conversationId;
        return core::Future<chat::OlderHistoryLoadResult>::ready(chat::OlderHistoryLoadResult::loaded());
    }
    // Each older load waits until the test settles its promise in olderLoads.
    core::Future<chat::OlderHistoryLoadResult> loadOlderHistory(int limit) override
    {
        pageCalls << QStringLiteral("loadOlder:") + QString::number(limit);
        olderLoads.append(core::Promise<chat::OlderHistoryLoadResult>());
        return olderLoads.last().future();
    }
    bool canLoadOlderHistory() const override { return canLoadOlder; }
    void resolveRecoveredLowCreditFailures(qint64 balanceCredits) override
    {
        pageCalls << QStringLiteral("recover:") + QString::number(balanceCredits);
    }
    core::Future<bool> resolveApproval(const QString &approvalId, const QString &decision) override
    {
        actions << QStringLiteral("resolve:") + approvalId + QLatin1Char('|') + decision;
        return core::Future<bool>::ready(true);
    }
    void dismissPendingApproval(const QString &approvalId, const QString &conversationId) override
    {
        actions << QStringLiteral("dismiss:") + approvalId + QLatin1Char('|') + conversationId;
    }
    // Each delete waits until the test settles its promise in deletes.
    core::Future<core::Expected<bool, core::QentAppException>>
    deleteSingleMessage(const chat::ChatMessage &message) override
    {
        actions << QStringLiteral("delete:") + message.id;
        deletes.append(core::Promise<core::Expected<bool, core::QentAppException>>());
        return deletes.last().future();
    }

    QStringList actions; // in the order the page asked
    QStringList pageCalls;
    bool holdConversationList = false;
    core::Promise<core::Done> conversationListLoad;
    QList<core::Promise<chat::OlderHistoryLoadResult>> olderLoads;
    QList<core::Promise<core::Expected<bool, core::QentAppException>>> deletes;
    bool canLoadOlder = false;
    int viewsOpened = 0;
    FakeComposerChat composerChat;
    FakeComposerUploader composerUploads;
    FakeComposerClipboard clipboard;
    chat::WorkspaceSlots workspace;
    chat::ScheduledReplyContextProvider replyContext;
    core::QtScheduler scheduler;
    RecordingHaptics haptics;
    FakeAudioRecorder recorder;
    FakeMicrophonePermission permission;
    QStringList errors; // the composer's and the ask card's error toasts
    // The history's port, its stored expansion record, toasts ("success:…", "error:…"), clock and
    // journey flag.
    FakeHistoryPort historyPort;
    MemoryExpansionStorage expansionStorage;
    QStringList toasts;
    QDateTime now = QDateTime(QDate(2026, 3, 20), QTime(12, 0));
    bool journeyEnabled = false;
    // The lessons the history's folder tip asks, and the clock of its delay.
    FakeEducation education;
    FakeScheduler tipClock;
    // The image previews the page asked for ("index:first image"), opened by openImages when set.
    QStringList imagesShown;
    chat::MessageImagePreview::Opener openImages;

private:
    Ports ports()
    {
        Ports p;
        chat::ChatComposerController::Services &s = p.composer;
        s.chat = &composerChat;
        s.uploader = &composerUploads;
        s.clipboard = &clipboard;
        s.workspace = &workspace;
        s.replyContext = &replyContext;
        s.scheduler = &scheduler;
        s.haptics = &haptics;
        s.recorder = &recorder;
        s.permission = &permission;
        s.transcribe = [](const QString &, const QString &) { return core::Future<chat::RestResult>(); };
        s.showError = [this](const QString &m) { errors << m; };
        s.privacyNoticeSeen = [] { return true; };
        chat::ConversationHistoryController::Services &h = p.history;
        h.port = &historyPort;
        h.storage = expansionStorage.storage();
        h.showSuccess = [this](const QString &m) { toasts << QStringLiteral("success:") + m; };
        h.showError = [this](const QString &m) { toasts << QStringLiteral("error:") + m; };
        h.now = [this] { return now; };
        h.journeyEnabled = [this] { return journeyEnabled; };
        h.education = &education;
        h.scheduler = &tipClock;
        p.interactiveReducedMotion = true;
        p.imagePreview.open = [this](QObject *context, const QStringList &images, int index,
                                     chat::MessageImagePreview *preview) -> QObject * {
            imagesShown << QString::number(index) + QLatin1Char(':') + images.value(0);
            return openImages ? openImages(context, images, index, preview) : nullptr;
        };
        return p;
    }
};

} // namespace osvara::test
