#pragma once
// ProfileChatCredits: the chat page's profile and balance, read from the application's profile and
// credit controllers, so the chat and the account page show one user and one balance.
#include "feature/chat/controller/page/chat_profile_credits.h"

namespace osvara::profile {
class ProfileScope;
}

namespace osvara::app {

class ProfileChatCredits final : public chat::ChatProfileCredits {
    Q_OBJECT
public:
    explicit ProfileChatCredits(profile::ProfileScope &scope, QObject *parent = nullptr);

    QString fullName() const override;
    qint64 balanceCredits() const override;
    int successfulLoadRevision() const override;
    void refreshUser() override;
    void loadCredits() override;

private:
    profile::ProfileScope &_scope;
};

} // namespace osvara::app
