/*
 * Hands out three long-lived controllers and makes sure their states belong to the current user.
 * Each accessor first compares the cached user's identity with _owner and, on a difference, resets
 * all three together.
 */
#include "feature/profile/controller/profile_scope.h"

namespace osvara::profile {

ProfileScope::ProfileScope(std::shared_ptr<chat::MessageNetworkService> messages,
                           std::shared_ptr<ProfileNetworkService> profile, CachedUser cachedUser,
                           QObject *parent)
    : QObject(parent), _cachedUser(std::move(cachedUser)),
      _profile(messages, profile, _cachedUser ? _cachedUser() : std::nullopt), _credits(messages),
      _runtime(profile)
{
    // Taken from the state _profile really holds, so _owner and that state agree from the start.
    _owner = identity(_profile.state().user);
}

std::optional<QString> ProfileScope::identity(const std::optional<core::CurrentUser> &user)
{
    if (!user)
        return std::nullopt;
    // An id " 42 " gives "42"; a user without an id gives "", which still differs from signed out.
    return user->id ? user->id->trimmed() : QString();
}

GetProfileController *ProfileScope::profileController()
{
    syncSignedInUser();
    return &_profile;
}

ProfileCreditsController *ProfileScope::creditsController()
{
    syncSignedInUser();
    return &_credits;
}

ProfileRuntimeController *ProfileScope::runtimeController()
{
    syncSignedInUser();
    return &_runtime;
}

void ProfileScope::syncSignedInUser()
{
    const std::optional<core::CurrentUser> signedIn = _cachedUser ? _cachedUser() : std::nullopt;
    if (identity(signedIn) != _owner)
        rebuild(signedIn);
}

void ProfileScope::endUserScope()
{
    // The owner becomes none, so the next sign-in counts as a change even for the same user.
    rebuild(std::nullopt);
}

void ProfileScope::rebuild(const std::optional<core::CurrentUser> &user)
{
    // Set before the resets, whose signals may lead back into an accessor; that check then already
    // compares with the new owner.
    _owner = identity(user);
    _profile.resetTo(user);
    _credits.resetState();
    _runtime.resetState();
}

} // namespace osvara::profile
