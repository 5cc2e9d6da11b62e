#pragma once
// AccountRouteArgs: what the account page shows and runs: the user (may be absent), the log-out
// action and the delete-account action (each may be absent). The argument of the "/account"
// route, and what the profile sheet hands its embedded account page.
#include "feature/profile/controller/profile_user.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::profile {

struct AccountRouteArgs {
    Q_GADGET
    QML_VALUE_TYPE(accountRouteArgs)
    QML_UNCREATABLE("Built in C++")
    Q_PROPERTY(osvara::profile::ProfileUser user READ profileUser FINAL)
public:
    std::optional<core::CurrentUser> user;
    std::function<void()> logOut;
    std::function<void()> deleteAccount;

    ProfileUser profileUser() const { return ProfileUser{user}; }
    // Each runs its action when there is one.
    Q_INVOKABLE void runLogOut() const;
    Q_INVOKABLE void runDeleteAccount() const;

    // Whether a route argument is a record of this kind.
    static bool isAccountRouteArgs(const QVariant &argument);
};

} // namespace osvara::profile

Q_DECLARE_METATYPE(osvara::profile::AccountRouteArgs)
