#pragma once
// NetworkProfileCredits: the profile and the balance over the chat's REST client
// (MessageNetworkService::getProfile and getCreditBalance). A failed fetch keeps the last values.
#include "feature/chat/controller/page/chat_profile_credits.h"

#include <memory>

namespace osvara::chat {

class MessageNetworkService;

class NetworkProfileCredits final : public ChatProfileCredits {
    Q_OBJECT
public:
    explicit NetworkProfileCredits(std::shared_ptr<MessageNetworkService> messages,
                                   QObject *parent = nullptr);

    QString fullName() const override { return _fullName; }
    qint64 balanceCredits() const override { return _balance; }
    int successfulLoadRevision() const override { return _revision; }
    void refreshUser() override;
    void loadCredits() override;

private:
    std::shared_ptr<MessageNetworkService> _messages;
    QString _fullName;
    qint64 _balance = 0;
    int _revision = 0;
    bool _loadingCredits = false;
};

} // namespace osvara::chat
