/*
 * Forwards reads and reload requests to the two controllers of one profile scope and keeps no copy
 * of their state; a state change in either is passed on as the one changed signal.
 */
#include "app/profile_chat_credits.h"

#include "feature/profile/controller/profile_scope.h"

namespace osvara::app {

ProfileChatCredits::ProfileChatCredits(profile::ProfileScope &scope, QObject *parent)
    : ChatProfileCredits(parent), _scope(scope)
{
    connect(_scope.profileController(), &profile::GetProfileController::stateChanged, this,
            &ChatProfileCredits::changed);
    connect(_scope.creditsController(), &profile::ProfileCreditsController::stateChanged, this,
            &ChatProfileCredits::changed);
}

QString ProfileChatCredits::fullName() const
{
    const auto &user = _scope.profileController()->state().user;
    if (!user)
        return {};
    // The greeting names the user only by a name the user has given.
    QString name = user->name.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    // A missing part counts as empty, and the outer trim removes the joining space it leaves: no
    // first name and a last name of "Stone" give "Stone", and two missing parts give an empty
    // string.
    const QString joined =
        user->firstname.value_or(QString()).trimmed() + u' ' + user->lastname.value_or(QString()).trimmed();
    return joined.trimmed();
}

qint64 ProfileChatCredits::balanceCredits() const
{
    return _scope.creditsController()->state().balanceCredits;
}

int ProfileChatCredits::successfulLoadRevision() const
{
    return _scope.creditsController()->state().successfulLoadRevision;
}

void ProfileChatCredits::refreshUser()
{
    _scope.profileController()->refreshUser();
}

void ProfileChatCredits::loadCredits()
{
    _scope.creditsController()->load();
}

} // namespace osvara::app
