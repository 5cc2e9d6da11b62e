#pragma once
// ChatSessionStateStore: the one writer of every conversation's transcript, activity rows,
// approvals and status. Every change is written into the shared collections; it is published
// into ChatState only for the open conversation (the busy list is published for any). The empty
// conversation id (a new chat without a server id) lives only in the published state. A change
// that leaves the state equal publishes nothing.
#include "core/async/scheduler.h"
#include "feature/chat/runtime/chat_activity_store.h"
#include "feature/chat/runtime/chat_approval_store.h"
#include "feature/chat/runtime/chat_message_processor.h"
#include "feature/chat/runtime/chat_message_store.h"
#include "feature/chat/runtime/chat_session_collections.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/chat/runtime/chat_state_port.h"

#include <functional>
#include <optional>

namespace osvara::chat {

class ChatSessionStateStore {
public:
    // The collections, the state port and the clock outlive the store.
    ChatSessionStateStore(ChatSessionCollections &collections, ChatStatePort &state,
                          const core::Scheduler &clock);

    // Reads.
    QString resolveConversationId(const std::optional<QString> &conversationId) const;
    bool isActiveConversation(const QString &conversationId) const;
    SharedRows getMessagesForConversation(const QString &conversationId) const;
    QList<ChatMessage> getActivityForConversation(const QString &conversationId) const;
    QList<PendingApproval> getApprovalsForConversation(const QString &conversationId) const;
    std::optional<ChatMessage> findMessageById(const QString &conversationId, const QString &messageId) const;
    ChatConversationStatus conversationStatus(const QString &conversationId) const;

    // Rows.
    void upsertMessage(const ChatMessage &row);
    void addMessage(const ChatMessage &row);
    // The row is looked for in the given conversation (the open one when none): a send that fails
    // after the user switched conversations marks the row where it lives.
    void updateMessageStatus(const QString &messageId, MessageStatus status,
                             const std::optional<QString> &conversationId = std::nullopt);
    void deleteMessage(const QString &messageId);
    void setActivityMessages(const QString &conversationId, const QList<ChatMessage> &rows,
                             bool preserveRuntimeState);
    void clearActivityMessages(const QString &conversationId);
    void removeActivityStreamPart(const QString &conversationId, const QString &streamPartId);

    // Status.
    void updateConversationStatus(
        const QString &conversationId,
        const std::function<ChatConversationStatus(const ChatConversationStatus &)> &update);
    void applyConversationStatus(const QString &conversationId);

    // Approvals.
    void registerPendingApproval(const QString &approvalId, const QString &conversationId,
                                 const std::optional<ChatDateTime> &expiresAt,
                                 const std::optional<QString> &summary);
    void removePendingApproval(const QString &approvalId, const std::optional<QString> &conversationId = {});
    void markPendingApprovalExpired(const QString &approvalId, const QString &conversationId);

    // Conversations.
    void addConversation(const QString &conversationId);
    // Moves what the local id holds onto the server's id, merged with what that id already holds
    // (its rows replace the optimistic ones; nothing is doubled). keepTargetStatus: the server id's
    // turn is further along, so its status stands and the local one is dropped.
    void remapConversationId(const std::optional<QString> &oldId, const QString &newId,
                             bool keepTargetStatus = false);

    const ChatMessageProcessor &processor() const { return _processor; }

    // Runs `steps` as one change: what they write is published once, at the end, when it differs
    // from the state published before; the steps read what the earlier ones wrote.
    void inOneChange(const std::function<void()> &steps);
    // While one lives, the store's writes make one change (as inOneChange); changes nest.
    class ChangeScope {
    public:
        explicit ChangeScope(ChatSessionStateStore &store) : _store(store) { ++_store._changeDepth; }
        ~ChangeScope() { _store.endChange(); }
        ChangeScope(const ChangeScope &) = delete;
        ChangeScope &operator=(const ChangeScope &) = delete;

    private:
        ChatSessionStateStore &_store;
    };

private:
    // ordered: the transcript is already in the order sortUniqueMessages gives it.
    void writeConversationState(const QString &conversationId, const ChatState &state,
                                const SharedRows &transcript,
                                const std::optional<QList<ChatMessage>> &activity, bool ordered = false);
    // A transcript row (not activity) merged with the row at `found` (-1: none found by key);
    // newKey: no row holds the row's key (its stream part id), so no other match is looked for.
    void upsertTranscriptRow(const QString &conversation, const ChatState &state,
                             const SharedRows &transcript, const QList<ChatMessage> &activity,
                             const ChatMessage &row, qsizetype found, bool newKey = false);
    // Writes the transcript with its row at `at` (-1: a new row) replaced by `row`, moved into
    // place; false when that could move other rows too, and nothing is written.
    bool placeTranscriptRow(const QString &conversation, const ChatState &state, const SharedRows &transcript,
                            const QList<ChatMessage> &activity, const ChatMessage &row, qsizetype at);
    bool hasPlainOrder(const QString &conversation, const SharedRows &transcript);
    void notePlainOrder(const QString &conversation, const SharedRows &rows, QSet<QString> keys = {});
    // Whether no row of the transcript holds this key, told by the keys of its plain order
    // without reading the rows; false when that order is not known.
    bool lacksKey(const QString &conversation, const SharedRows &transcript, QStringView key) const;
    // The transcript as sortUniqueMessages orders it; the same list when it already is.
    SharedRows sortedTranscript(const SharedRows &rows) const;
    // The transcript's stream part ids and completed tool calls follow one changed row without
    // reading the other rows again.
    void carryTranscriptParts(const QString &conversation, const SharedRows &before, const SharedRows &after,
                              const ChatMessage *replaced, const ChatMessage &row);
    QList<ChatMessage> activityWithoutTranscriptStreams(const QString &conversationId,
                                                        const SharedRows &transcript,
                                                        const QList<ChatMessage> &activity);
    QString rowConversation(const ChatMessage &row, const ChatState &state) const;
    void publishIfChanged(const ChatState &before, const ChatState &next);
    // The state as the store last wrote it: inside a change, what it will publish.
    ChatState current() const;
    // The outermost change publishes what was written in it.
    void endChange();
    QList<PendingApproval> approvalsFor(const QString &conversationId, const ChatState &state) const;
    void writeApprovals(const QString &conversationId, const ChatState &state,
                        const QList<PendingApproval> &approvals);

    ChatSessionCollections &_collections;
    ChatMessageStore _messageStore;
    ChatActivityStore _activityStore;
    ChatApprovalStore _approvalStore;
    ChatStatePort &_state;
    const core::Scheduler &_clock;
    ChatMessageProcessor _processor;
    // Stream part ids of the last transcript seen per conversation, kept with a shared copy of
    // that list so that an unchanged transcript is not scanned again.
    struct TranscriptParts {
        SharedRows transcript;
        QSet<QString> partIds;
        // Tool calls that have a completed transcript row, with the phase ids they completed
        // (an empty phase id completes every phase).
        QHash<QString, QSet<QString>> completedToolPhases;
    };
    QHash<QString, TranscriptParts> _transcriptParts;
    // A shared copy of the last transcript known to be in plain order
    // (ChatMessageProcessor::isPlainOrder), so that the next row placed into it is not checked again.
    struct PlainTranscript {
        QString conversation;
        SharedRows rows;
        QSet<QString> keys; // the rows' keys (ChatMessageProcessor::rowKey), each held once
    };
    PlainTranscript _plainTranscript;
    int _changeDepth = 0;
    std::optional<ChatState> _pending; // written inside a change, not published yet
};

} // namespace osvara::chat
