#pragma once
// ChatRuntimeStateCoordinator: for every conversation, whether the assistant is typing, working,
// thinking, being stopped, stopped or done, and which label and icon show while it works; also
// applies streamed answer snapshots and activity snapshots. Writes through the session store; as
// the ChatRuntimePort it is what timeline events and sends reach.
#include "core/async/scheduler.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/chat_runtime_port.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/processing_activity_source.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <array>
#include <functional>
#include <optional>

namespace osvara::chat {

class ChatRuntimeStateCoordinator : public ChatRuntimePort {
public:
    ChatRuntimeStateCoordinator(ChatSessionStateStore &store, core::Scheduler &scheduler);
    ~ChatRuntimeStateCoordinator() override;

    // Processing and typing; an empty conversation id means the open conversation.
    void setProcessing(const ProcessingActivity &activity) override;
    void startTyping(const std::optional<QString> &conversationId, const QString &label) override;
    void stopTyping(const std::optional<QString> &conversationId) override;
    void clearProcessingActivitySource(ProcessingActivitySource source,
                                       const std::optional<QString> &conversationId) override;
    void beginTurn(const QString &conversationId);

    // Rows and approvals, written into the session store.
    void addMessage(const ChatMessage &row) override;
    void upsertMessage(const ChatMessage &row) override;
    void updateMessageStatus(const QString &messageId, MessageStatus status,
                             const std::optional<QString> &conversationId) override;
    void registerPendingApproval(const ApprovalRequest &request) override;
    void removePendingApproval(const QString &approvalId, const QString &conversationId) override;
    void markPendingApprovalExpired(const QString &approvalId, const QString &conversationId) override;
    void inOneChange(const std::function<void()> &steps) override { _store.inOneChange(steps); }

    // Queries.
    bool hasActiveTurn(const QString &conversationId) const;
    bool hasActiveWork(const QString &conversationId) const override;
    bool isStopped(const QString &conversationId) const override;
    bool isCancelledWork(const QString &workId) const override;
    const QSet<QString> &completedTurns() const { return _completedTurns; }
    static bool isCompletedAssistantResponse(const ChatMessage &row);
    static bool isInProgressToolMessage(const ChatMessage &row);
    static bool hasCompletedAssistantResponseAfterLatestUser(const SharedRows &rows);
    // A pending interactive request of the assistant, as late as or later than the latest user row.
    static bool hasPendingInteractiveRequestAfterLatestUser(const SharedRows &rows);

    // Turn end.
    void completeConversationRuntimeState(const QString &conversationId);
    void completeConversationRuntimeStateIfFinalAvailable(const QString &conversationId);
    void reconcileConversationRuntimeState(const QString &conversationId);
    void markConversationTurnCompleted(const QString &conversationId);
    void interruptWork(const QString &conversationId) override;

    // Work and runtime events.
    void applyWorkLifecycle(const WorkLifecycle &work) override;
    void applyRuntimePrepareStatus(const QString &conversationId, const QString &message,
                                   const QString &phase, const QString &step);

    // Stopping.
    void beginStopping(const QString &conversationId);
    void finishStopping(const QString &conversationId, bool stopped);
    void resumeConversation(const QString &conversationId);

    // Streams and activity snapshots.
    void applyAssistantStreamSnapshot(const core::JsonValue &payload);
    void restoreConversationActivity(const core::JsonValue &entry);
    // The insertion order of a stream part (0 when it has none).
    qint64 streamInsertionOrder(const QString &streamPartId) const
    {
        return _streamPartInsertionOrders.value(streamPartId);
    }

    // Moves the turn state of a local id onto the server's id, unless the server id's own turn has
    // begun or ended already; then the local state is dropped and true is returned (the server
    // id's status stands).
    bool remapConversation(const QString &oldId, const QString &newId);
    void dispose();

    static constexpr int cancelledWorkLimit = 256;
    static constexpr int streamRetentionMs = 900'000;

private:
    static constexpr int sourceCount = 4;
    using LabelSlots = std::array<std::optional<QString>, sourceCount>;
    using IconSlots = std::array<std::optional<ActivityIcon>, sourceCount>;

    QString resolve(const std::optional<QString> &conversationId) const;
    std::optional<QString> resolvedActivityLabel(const QString &conversationId) const;
    std::optional<ActivityIcon> resolvedActivityIcon(const QString &conversationId) const;
    void rememberCancelledWork(const QString &workId);
    void retainSnapshotIdentitiesAfterWork(const QString &conversationId);
    bool latestUserMessageIsTerminalLowCreditFailure(const SharedRows &rows) const;
    qint64 insertionOrderFor(const QString &partId);
    void forgetStreamPart(const QString &partId);

    ChatSessionStateStore &_store;
    core::Scheduler &_scheduler;

    QHash<QString, LabelSlots> _labelSlots;
    QHash<QString, IconSlots> _iconSlots;
    QSet<QString> _activeTurns;
    QSet<QString> _completedTurns;
    QSet<QString> _endedTurns; // conversations whose latest turn has ended, until the next begins
    QHash<QString, QString> _activeWorkIds;
    QList<QString> _cancelledWorkOrder;
    QSet<QString> _cancelledWorkIds;
    QSet<QString> _stoppedConversationIds;
    QSet<QString> _stoppingConversationIds;
    QHash<QString, std::optional<QString>> _stopWorkIds;

    QHash<QString, qint64> _streamPartRevisions;
    QHash<QString, QString> _streamPartConversations;
    QHash<QString, qint64> _streamPartInsertionOrders;
    QHash<QString, core::Scheduler::TimerId> _streamPartRetentionTimers;
    qint64 _streamInsertionCounter = 0;
};

} // namespace osvara::chat
