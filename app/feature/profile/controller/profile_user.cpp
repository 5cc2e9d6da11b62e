/*
 * Hands the optional user unchanged to ProfileDisplay for the name, e-mail and picture texts, and
 * trims the id itself, testing for the user before looking at the id inside it.
 */
#include "feature/profile/controller/profile_user.h"

#include "feature/profile/model/profile_display.h"

namespace osvara::profile {

QString ProfileUser::id() const
{
    return user && user->id ? user->id->trimmed() : QString();
}

QString ProfileUser::displayName() const
{
    return ProfileDisplay::displayName(user);
}

QString ProfileUser::emailText() const
{
    return ProfileDisplay::emailText(user);
}

QString ProfileUser::email() const
{
    return ProfileDisplay::trimmedEmail(user);
}

QString ProfileUser::pictureUrl() const
{
    return ProfileDisplay::pictureAddress(user);
}

} // namespace osvara::profile
