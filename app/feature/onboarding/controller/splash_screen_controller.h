#pragma once
// SplashScreenController: the routing of the splash page of "/". One second after start it picks
// the first real page once: sign-in for a signed-out start, the workspace once onboarding is
// completed, else the setup; it names the signed-in user to analytics, replaces every page with
// the chosen one, and after the next frame tells the notifications that the application is ready.
// A page stopped before the second is up routes nowhere. Timers run on the injected scheduler.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/model/current_user.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::onboarding {

class SplashScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    // The platform asks for no animations: the mascot shows its final frame.
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT FINAL)
public:
    static constexpr int waitMs = 1000;

    struct Services {
        core::Scheduler *scheduler = nullptr; // outlives the controller
        std::function<bool()> isLoggedIn;
        std::function<std::optional<core::CurrentUser>()> currentUser;
        std::function<void(const QString &userId)> identify; // then flush
        std::function<void()> flush;
        std::function<void(const QString &route)> clearAllTo;
        std::function<void(std::function<void()>)> afterNextFrame;
        std::function<core::Future<core::Done>()> markAppReady;
        bool reducedMotion = false;
    };

    explicit SplashScreenController(Services services, QObject *parent = nullptr);
    ~SplashScreenController() override;

    // "/onboarding" signed out, "/home" with onboarding completed, else "/onboarding/setup".
    static QString routeFor(bool signedIn, const std::optional<core::CurrentUser> &user);

    // The page is created: routing follows the one-second wait.
    Q_INVOKABLE void start();
    // The page is gone.
    Q_INVOKABLE void stop();
    bool routed() const { return _routed; }
    bool reducedMotion() const { return _services.reducedMotion; }

signals:
    // The route was chosen and pushed; the application was then marked ready.
    void routedTo(const QString &route);
    void appReady();

private:
    void route();

    Services _services;
    core::Scheduler::TimerId _timer = 0;
    bool _routed = false;
    bool _stopped = false;
};

} // namespace osvara::onboarding
