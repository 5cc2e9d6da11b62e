#pragma once
// The entry of App: the start-up sequence, and the root view it hands to the host's window.
#include "app/app_export.h"
#include "app/qent_boot.h"
#include "core/async/future.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQmlEngine;

namespace osvara::core {
class PlatformChannels;
enum class Environment;
struct AppDeviceInformation;
} // namespace osvara::core

namespace osvara::onboarding {
class SplashScreenController;
class OnboardingSetupScreenControllerBase;
class OnboardingScreenControllerBase;
} // namespace osvara::onboarding

namespace osvara::app {

class OsvaraState;
struct Built;
struct OsvaraStateHooks;

class OSVARA_APP_EXPORT Application : public QObject {
    Q_OBJECT
public:
    explicit Application(core::PlatformChannels &channels, QObject *parent = nullptr);
    ~Application() override;

    // Runs start-up in order; settles when the root view is ready to load (or start-up failed).
    core::Future<core::Done> start(const BootOptions &options = {});

    // Starts the slow read that start-up waits for later (the access token in the system keychain),
    // so that it runs while the window opens and the root view compiles; start() takes its answer.
    void readAhead();

    // Compiles the root view's document and the types it names on the engine's loader thread while
    // start-up runs, so that loading it afterwards only builds it; settles when compiling has ended
    // (a failure is left for the load to report).
    core::Future<core::Done> preloadRootView(QQmlEngine &engine);

    // What the window loads: the root view, or the start-up error view with its message.
    QUrl rootUrl() const;
    QVariantMap rootProperties() const;

    bool failed() const { return !_failure.isEmpty(); }
    QString failure() const { return _failure; }
    // The start-up steps in the order they ran (diagnostics and tests).
    const QStringList &steps() const { return _steps; }
    OsvaraState *state() const { return _state.get(); }
    core::PlatformChannels &channels() { return _channels; }

private:
    // The error reporter and the host's channels, registered before boot builds the services over them.
    void registerProcessServices(core::Environment environment,
                                 const core::AppDeviceInformation &information);
    // After the engine's boot: the device information to its holder and the root view's state over
    // what boot built.
    void booted(const core::AppDeviceInformation &information);
    // Records a finished step (and marks it on the start-up log).
    void step(const QString &name);
    void fail(const QString &message);
    // The root view's collaborators: the update check and the update overlay.
    OsvaraStateHooks rootHooks();
    // The routing of one splash page: the session's user, the sign-in navigator, the notifications.
    onboarding::SplashScreenController *newSplashRouting(QObject *parent);
    // The controller of one setup page: the shared setup controller, the local drafts, the
    // signed-in user, and the way into the workspace through the finishing page.
    onboarding::OnboardingSetupScreenControllerBase *newSetupScreen(QObject *parent);
    // The welcome screen of one "/onboarding" page: the social sign-in, analytics, the last-screen
    // event, the sign-in navigator and the browser.
    onboarding::OnboardingScreenControllerBase *newWelcomeScreen(QObject *parent);

    core::PlatformChannels &_channels;
    std::shared_ptr<const Built> _built;
    std::unique_ptr<OsvaraState> _state;
    QStringList _steps;
    QString _failure;
};

} // namespace osvara::app
