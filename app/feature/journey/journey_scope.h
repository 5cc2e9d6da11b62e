#pragma once
// JourneyScope: the journey controller of the user signed in now. The first read builds one for
// the current user id; a read under another user id disposes it and builds the next user's; the
// logout clears it for good and drops it, so the next reader gets a fresh one. UI thread only.
#include "feature/journey/journey_controller.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::journey {

class JourneyScope : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The profile's user id, else the signed-in user's; none without a user.
        std::function<std::optional<QString>()> userId;
        std::function<std::unique_ptr<JourneyController>(const std::optional<QString> &userId)> make;
    };

    explicit JourneyScope(Services services, QObject *parent = nullptr);
    ~JourneyScope() override;

    // Never null.
    JourneyController *controller();
    // Logout: clears the controller and drops it.
    void clear();

signals:
    // A new controller replaced the one handed out before.
    void controllerChanged();

private:
    std::optional<QString> currentUserId() const;

    Services _services;
    std::unique_ptr<JourneyController> _controller;
    std::optional<QString> _userId;
};

} // namespace osvara::journey
