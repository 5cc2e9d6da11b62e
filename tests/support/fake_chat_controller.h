#pragma once
// FakeChatController: a chat controller for view tests. The test publishes the UI state it wants
// the page to show and reads back the actions the page asked for.
#include "feature/chat/controller/chat_controller_base.h"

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

    QStringList actions; // in the order the page asked
    int viewsOpened = 0;
    bool acceptSends = true;
};

} // namespace osvara::test
