/*
 * Queries answer false and commands drop their arguments, so code driven through this port sees a
 * conversation that is neither stopped nor working, whatever it has reported before.
 */
#pragma once
// A runtime port that does nothing; a test overrides the operations it watches.
#include "feature/chat/runtime/chat_runtime_port.h"

namespace osvara::test {

// The aliases let the signatures below, and those of a struct derived from this one in another
// namespace, name the chat types without a prefix.
struct RuntimePortStub : chat::ChatRuntimePort {
    using ChatMessage = chat::ChatMessage;
    using WorkLifecycle = chat::WorkLifecycle;
    using ProcessingActivity = chat::ProcessingActivity;
    using ProcessingActivitySource = chat::ProcessingActivitySource;
    using MessageStatus = chat::MessageStatus;
    using ApprovalRequest = chat::ApprovalRequest;

    bool isStopped(const QString &) const override { return false; }
    bool isCancelledWork(const QString &) const override { return false; }
    // Nothing links this answer to applyWorkLifecycle: it stays false after running work was
    // reported, so a test that needs the two to agree overrides both.
    bool hasActiveWork(const QString &) const override { return false; }
    void applyWorkLifecycle(const WorkLifecycle &) override {}
    void interruptWork(const QString &) override {}
    void setProcessing(const ProcessingActivity &) override {}
    void clearProcessingActivitySource(ProcessingActivitySource, const std::optional<QString> &) override {}
    void startTyping(const std::optional<QString> &, const QString &) override {}
    void stopTyping(const std::optional<QString> &) override {}
    void addMessage(const ChatMessage &) override {}
    void upsertMessage(const ChatMessage &) override {}
    void updateMessageStatus(const QString &, MessageStatus, const std::optional<QString> &) override {}
    void registerPendingApproval(const ApprovalRequest &) override {}
    void removePendingApproval(const QString &, const QString &) override {}
    void markPendingApprovalExpired(const QString &, const QString &) override {}
};

} // namespace osvara::test
