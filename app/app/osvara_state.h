#pragma once
// The root view's state: follows the application lifecycle and runs the update check, guarded so that
// a return to the foreground while a check or an overlay is under way starts nothing.
#include "app/route_view.h"
#include "core/async/future.h"
#include "core/routes/route_generator.h"
#include "core/update/app_update_policy.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller_base.h"
#include "feature/onboarding/controller/splash_screen_controller.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller_base.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::app {

// What the update driver offers to show.
struct UpdateOffer {
    QString signature;
    bool forced = false;
    core::AppUpdatePolicy policy{}; // what the overlay shows
};

// The collaborators of the root view; each may be left empty.
struct OsvaraStateHooks {
    std::function<core::Future<std::optional<UpdateOffer>>()> updateAvailable;
    std::function<core::Future<core::Done>(const UpdateOffer &)> presentUpdate;
    std::function<void(bool checking)> setUpdateCheckFlag;      // keeps permission prompts back meanwhile
    std::function<void(Qt::ApplicationState)> lifecycleChanged; // notification coordinator
    std::function<void()> syncPushRegistration;
    std::function<void()> installNotifications; // once, from the root view's NotificationWrapper
    std::function<void()> markAppReady;         // the first routed page is on screen
    std::function<bool()> isLoggedIn;
    std::function<void()> refreshAgentCatalog;
    std::function<void()> start;           // catalog links, after creation
    std::function<void()> afterFirstFrame; // biometric lock manager
    std::function<void()> dispose;
    // The splash of "/": a new routing for each splash page, owned by the given parent.
    std::function<onboarding::SplashScreenController *(QObject *parent)> newSplash;
    // The controllers of the welcome screen of "/onboarding" and of the setup of
    // "/onboarding/setup": a new one for each page, owned by the given parent.
    std::function<onboarding::OnboardingScreenControllerBase *(QObject *parent)> newWelcome;
    std::function<onboarding::OnboardingSetupScreenControllerBase *(QObject *parent)> newSetupScreen;
    // The route table the root view's pages come from; absent: one without hooks.
    std::shared_ptr<const core::RouteGenerator> routes;
};

class OsvaraState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(QString startupNotice READ startupNotice NOTIFY startupNoticeChanged FINAL)
public:
    explicit OsvaraState(OsvaraStateHooks hooks, QObject *parent = nullptr);
    ~OsvaraState() override;

    QString startupNotice() const { return _startupNotice; }
    void setStartupNotice(const QString &notice);

    // Called by the root view once its navigator exists and after its first frame.
    Q_INVOKABLE void attachNavigator(QQuickItem *navigator);
    // The route table's page for a route the root view opens by name.
    Q_INVOKABLE osvara::app::RouteView route(const QString &name) const;
    Q_INVOKABLE void firstFrameShown();
    // The routing of a new splash page (the previous one is released), or null without one.
    Q_INVOKABLE osvara::onboarding::SplashScreenController *newSplash();
    // The controller of a new welcome or setup page (the previous one is released), or null.
    Q_INVOKABLE osvara::onboarding::OnboardingScreenControllerBase *newWelcome();
    Q_INVOKABLE osvara::onboarding::OnboardingSetupScreenControllerBase *newSetupScreen();
    // Asks the root view to push the finishing page over the setup with the given controller, which
    // the state now holds (a previous one is released); the page closes when it finishes.
    void showFinishingPage(onboarding::OnboardingFinishingController *controller);
    // From the root view's NotificationWrapper: installs the notification coordinator (once), as
    // soon as the event loop turns.
    Q_INVOKABLE void installNotifications();
    // The first routed page is on screen: notification opens go through from now on.
    Q_INVOKABLE void markAppReady();

    // Runs one update check unless one is running or an overlay is shown.
    core::Future<core::Done> checkForUpdate();
    void applicationStateChanged(Qt::ApplicationState state);

    bool isCheckingForUpdate() const { return _isCheckingForUpdate; }
    bool isPresentingUpdate() const { return _isPresentingUpdate; }
    std::optional<QString> lastUpdateSignature() const { return _lastUpdateSignature; }

    void dispose();

signals:
    void startupNoticeChanged();
    void finishingPageRequested(osvara::onboarding::OnboardingFinishingController *controller);

private:
    void endCheck();

    OsvaraStateHooks _hooks;
    bool _isCheckingForUpdate = false;
    bool _isPresentingUpdate = false;
    std::optional<QString> _lastUpdateSignature;
    QString _startupNotice;
    QPointer<onboarding::SplashScreenController> _splash;
    QPointer<onboarding::OnboardingScreenControllerBase> _welcome;
    QPointer<onboarding::OnboardingSetupScreenControllerBase> _setupScreen;
    QPointer<onboarding::OnboardingFinishingController> _finishing;
    bool _disposed = false;
};

} // namespace osvara::app
