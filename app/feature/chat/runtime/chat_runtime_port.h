#pragma once
// ChatRuntimePort: what timeline events and a send do to the chat runtime: the work that runs,
// typing and processing labels, rows and pending approvals. ChatRuntimeStateCoordinator implements
// it over the session store; the values that travel together are one struct each, so that no
// caller can hand their fields on in another order.
#include "feature/chat/model/chat_date_time.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/processing_activity_source.h"

#include <QString>
#include <functional>
#include <optional>

namespace osvara::chat {

// One "work.*" event of a conversation: its work id, state ("started", "completed", ...), phase
// ("model", "tool", ...) and the message it carries.
struct WorkLifecycle {
    QString conversationId;
    QString workId;
    QString state;
    QString phase;
    QString message;
    bool operator==(const WorkLifecycle &) const = default;
};

// Whether a conversation shows the assistant working or thinking, and the label and icon its
// source asks for. No conversation id means the open conversation.
struct ProcessingActivity {
    std::optional<QString> conversationId = std::nullopt;
    bool isProcessing = false;
    bool isThinking = false;
    std::optional<QString> label = std::nullopt;
    std::optional<ActivityIcon> icon = std::nullopt;
    ProcessingActivitySource source = ProcessingActivitySource::fallback;
    bool operator==(const ProcessingActivity &) const = default;
};

// A checkpoint at which the assistant asks for permission; no expiry means two minutes from now.
struct ApprovalRequest {
    QString approvalId;
    QString conversationId;
    std::optional<QString> summary = std::nullopt;
    std::optional<ChatDateTime> expiresAt = std::nullopt;
    bool operator==(const ApprovalRequest &) const = default;
};

class ChatRuntimePort {
public:
    virtual ~ChatRuntimePort() = default;

    virtual bool isStopped(const QString &conversationId) const = 0;
    virtual bool isCancelledWork(const QString &workId) const = 0;
    virtual bool hasActiveWork(const QString &conversationId) const = 0;
    virtual void applyWorkLifecycle(const WorkLifecycle &work) = 0;
    virtual void interruptWork(const QString &conversationId) = 0;

    virtual void setProcessing(const ProcessingActivity &activity) = 0;
    virtual void clearProcessingActivitySource(ProcessingActivitySource source,
                                               const std::optional<QString> &conversationId) = 0;
    virtual void startTyping(const std::optional<QString> &conversationId, const QString &label) = 0;
    virtual void stopTyping(const std::optional<QString> &conversationId) = 0;

    // A row appended to its conversation (a send's optimistic row).
    virtual void addMessage(const ChatMessage &row) = 0;
    // A row merged into its conversation by id.
    virtual void upsertMessage(const ChatMessage &row) = 0;
    virtual void updateMessageStatus(const QString &messageId, MessageStatus status,
                                     const std::optional<QString> &conversationId) = 0;

    virtual void registerPendingApproval(const ApprovalRequest &request) = 0;
    virtual void removePendingApproval(const QString &approvalId, const QString &conversationId) = 0;
    virtual void markPendingApprovalExpired(const QString &approvalId, const QString &conversationId) = 0;

    // Runs `steps` (calls of this port) as one change of the state: it is published once.
    virtual void inOneChange(const std::function<void()> &steps) { steps(); }
};

} // namespace osvara::chat
