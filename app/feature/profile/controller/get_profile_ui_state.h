#pragma once
// GetProfileUiState: the user the profile screens show, and whether a fetch or an account
// deletion runs. Immutable: the controller replaces it whole.
#include "core/model/current_user.h"
#include "feature/profile/controller/profile_user.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::profile {

struct GetProfileUiState {
    Q_GADGET
    QML_VALUE_TYPE(getProfileUiState)
    QML_UNCREATABLE("Owned by the profile controller")
    Q_PROPERTY(osvara::profile::ProfileUser user READ profileUser FINAL)
    Q_PROPERTY(bool isBusy MEMBER isBusy FINAL)
    Q_PROPERTY(bool isDeletingAccount MEMBER isDeletingAccount FINAL)
public:
    std::optional<core::CurrentUser> user;
    bool isBusy = false;
    bool isDeletingAccount = false;

    // The state of a controller built now: the cached session user, nothing running.
    static GetProfileUiState initial(std::optional<core::CurrentUser> cachedUser)
    {
        GetProfileUiState s;
        s.user = std::move(cachedUser);
        return s;
    }
    // Each given field replaced; the user can be replaced but not cleared.
    GetProfileUiState copyWith(std::optional<core::CurrentUser> nextUser,
                               std::optional<bool> busy = std::nullopt,
                               std::optional<bool> deleting = std::nullopt) const
    {
        GetProfileUiState next = *this;
        if (nextUser)
            next.user = std::move(nextUser);
        next.isBusy = busy.value_or(isBusy);
        next.isDeletingAccount = deleting.value_or(isDeletingAccount);
        return next;
    }
    ProfileUser profileUser() const { return ProfileUser{user}; }

    bool operator==(const GetProfileUiState &) const = default;
};

} // namespace osvara::profile
