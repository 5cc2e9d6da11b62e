#pragma once
// ProfileCreditsController: the credit balance for every screen that shows it. Loads are
// single-flight: concurrent callers share one request. An unsuccessful reply changes nothing; a
// transport failure reaches every waiting caller. After resetState a reply still on its way is
// dropped and the next load sends a new request.
#include "core/async/future.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/profile/controller/profile_credits_ui_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace osvara::profile {

class ProfileCreditsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the profile scope")
    Q_PROPERTY(osvara::profile::ProfileCreditsUiState state READ state NOTIFY stateChanged FINAL)
public:
    using LoadResult = core::Expected<core::Done, core::QentAppException>;

    explicit ProfileCreditsController(std::shared_ptr<chat::MessageNetworkService> messages,
                                      QObject *parent = nullptr);

    const ProfileCreditsUiState &state() const { return _state; }

    core::Future<LoadResult> load();
    // The state back to its initial values (zeros, not loaded, revision 0).
    void resetState();

signals:
    void stateChanged();

private:
    core::Future<LoadResult> runLoad();
    void setState(ProfileCreditsUiState next);

    std::shared_ptr<chat::MessageNetworkService> _messages;
    ProfileCreditsUiState _state;
    std::optional<core::Future<LoadResult>> _inFlight;
    int _generation = 0;
};

} // namespace osvara::profile
