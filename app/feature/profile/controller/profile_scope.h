#pragma once
// ProfileScope: the profile, credit and runtime controllers for the life of the process, each built
// once. Their states belong to one signed-in user: handing a controller out first rebuilds every
// state when the signed-in user is no longer the one they hold, and the end of the user scope
// (logout) rebuilds them without a user, so the next user never sees the previous one's name,
// balance or runtime.
#include "feature/profile/controller/get_profile_controller.h"
#include "feature/profile/controller/profile_credits_controller.h"
#include "feature/profile/controller/profile_runtime_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::profile {

class ProfileScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(osvara::profile::GetProfileController *profileController READ profileController CONSTANT FINAL)
    Q_PROPERTY(
        osvara::profile::ProfileCreditsController *creditsController READ creditsController CONSTANT FINAL)
public:
    // The session's cached user, read whenever the scope checks who is signed in.
    using CachedUser = std::function<std::optional<core::CurrentUser>()>;

    ProfileScope(std::shared_ptr<chat::MessageNetworkService> messages,
                 std::shared_ptr<ProfileNetworkService> profile, CachedUser cachedUser,
                 QObject *parent = nullptr);

    GetProfileController *profileController();
    ProfileCreditsController *creditsController();
    ProfileRuntimeController *runtimeController();

    // Rebuilds both states from their initial values when the signed-in user changed.
    void syncSignedInUser();
    // The user scope ends: both states rebuilt without a user.
    void endUserScope();

private:
    // Who a state belongs to: the trimmed id ("" for a user without one); none when signed out.
    static std::optional<QString> identity(const std::optional<core::CurrentUser> &user);
    void rebuild(const std::optional<core::CurrentUser> &user);

    CachedUser _cachedUser;
    GetProfileController _profile;
    ProfileCreditsController _credits;
    ProfileRuntimeController _runtime;
    std::optional<QString> _owner;
};

} // namespace osvara::profile
