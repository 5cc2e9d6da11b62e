#pragma once
// FakeChatController: a chat controller for view tests. The test publishes the UI state it wants
// the page to show and reads back the actions the page asked for.
#include "feature/chat/controller/chat_controller_base.h"

#include <QList>
#include <QStringList>

namespace osvara::test {

class FakeChatController final : public chat::ChatControllerBase {
    Q_OBJECT
public:
    using ChatControllerBase::ChatControllerBase;

    // Shows this state (the models follow its lists).
    void publish(chat::ChatUiState state) { setUiState(std::move(state)); }
    // Hands a refused message's text back, as the real controller does.
    void refuse(const QString &text) { emit sendFailed(text); }

    void viewOpened() override { ++viewsOpened; }
    void newConversation() override { actions << QStringLiteral("new"); }
    void openConversation(const QString &conversationId) override
    {
        actions << QStringLiteral("open:") + conversationId;
    }
    bool send(const QString &text) override
    {
        actions << QStringLiteral("send:") + text;
        return acceptSends;
    }
    void stop() override { actions << QStringLiteral("stop"); }
    void allowOnce(const QString &approvalId) override { actions << QStringLiteral("allow:") + approvalId; }
    void deny(const QString &approvalId) override { actions << QStringLiteral("deny:") + approvalId; }
    void addAttachments(const QList<QUrl> &files) override
    {
        for (const QUrl &file : files)
            actions << QStringLiteral("attach:") + file.toString();
    }
    void removeAttachment(const QString &path) override { actions << QStringLiteral("detach:") + path; }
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

    QStringList actions; // in the order the page asked
    QStringList pageCalls;
    bool holdConversationList = false;
    core::Promise<core::Done> conversationListLoad;
    QList<core::Promise<chat::OlderHistoryLoadResult>> olderLoads;
    bool canLoadOlder = false;
    int viewsOpened = 0;
    bool acceptSends = true;
};

} // namespace osvara::test
