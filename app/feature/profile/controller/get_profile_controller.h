#pragma once
// GetProfileController: the signed-in user for every profile screen. It refreshes the user from
// "/users/me", mirrors it into the session's cached user, and deletes the account on request.
// Failures are silent: the user stays as it was. A reply that arrives after resetTo (another user
// signed in, or nobody) is dropped, so it never reaches the state or the session.
#include "core/async/future.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/profile/controller/get_profile_ui_state.h"
#include "feature/profile/model/profile_network_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::profile {

class GetProfileController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the profile scope")
    Q_PROPERTY(osvara::profile::GetProfileUiState state READ state NOTIFY stateChanged FINAL)
public:
    GetProfileController(std::shared_ptr<chat::MessageNetworkService> messages,
                         std::shared_ptr<ProfileNetworkService> profile,
                         std::optional<core::CurrentUser> cachedUser, QObject *parent = nullptr);

    const GetProfileUiState &state() const { return _state; }

    // Fetches the user; when one came back, stores it as the session's cached user and shows it.
    core::Future<core::Done> refreshUser();
    // True when the backend accepted the deletion; false at once while one runs. It does not sign out.
    core::Future<bool> deleteAccount();
    // Clears the busy flag.
    Q_INVOKABLE void reset();
    // The state rebuilt from its initial values for this cached user; replies still on their way are dropped.
    void resetTo(std::optional<core::CurrentUser> cachedUser);

signals:
    void stateChanged();

private:
    void setState(GetProfileUiState next);

    std::shared_ptr<chat::MessageNetworkService> _messages;
    std::shared_ptr<ProfileNetworkService> _profile;
    GetProfileUiState _state;
    int _generation = 0;
};

} // namespace osvara::profile
