#pragma once
// OnboardingFinishingController: the finishing page's behaviour. It checks the onboarding status
// when the page is shown, then every 2 seconds during the first minute and every 5 seconds after,
// counted from the end of each check (checks never overlap, each gives up after 12 seconds); it
// pauses while the application is not active and checks at once on return; it sends one retry at
// a time; and it finishes with true only once the status allows the workspace and the refreshed
// profile confirms that onboarding is completed. Timers run on the injected scheduler.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "feature/profile/model/profile_network_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::onboarding {

struct OnboardingFinishingUiState {
    Q_GADGET
    QML_VALUE_TYPE(onboardingFinishingUiState)
    QML_UNCREATABLE("Made by the finishing controller")
    Q_PROPERTY(bool checking MEMBER checking FINAL)
    Q_PROPERTY(bool needsHelp MEMBER needsHelp FINAL)
    Q_PROPERTY(bool paused MEMBER paused FINAL)
    Q_PROPERTY(bool entering MEMBER entering FINAL)
    Q_PROPERTY(bool retrying MEMBER retrying FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString description MEMBER description FINAL)
    Q_PROPERTY(bool showsActions MEMBER showsActions FINAL)
public:
    static inline const QString finishingTitle = QStringLiteral("Finishing your setup");
    static inline const QString finishingDescription =
        QStringLiteral("Preparing your Osvara workspace. This usually takes a moment.");

    bool checking = false;
    bool needsHelp = false;
    bool paused = false;
    bool entering = false;
    bool retrying = false;
    QString title = finishingTitle;
    QString description = finishingDescription;
    // "Check again" and "Contact support": while help is needed or once a minute has passed.
    bool showsActions = false;

    bool operator==(const OnboardingFinishingUiState &) const = default;
};

class OnboardingFinishingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that opens it")
    // The platform asks for no animations: texts and the spinner switch without fades.
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT FINAL)
    Q_PROPERTY(osvara::onboarding::OnboardingFinishingUiState state READ state NOTIFY stateChanged FINAL)
public:
    static constexpr int requestLimitMs = 12000;
    static constexpr qint64 actionsAfterMs = 60000;

    struct Services {
        std::function<core::Future<profile::ProfileResult>()> status; // GET ".../status"
        std::function<core::Future<profile::ProfileResult>()> retry;  // POST ".../retry-finalization"
        // Refreshes the signed-in user; true when it came back with onboarding completed.
        std::function<core::Future<bool>()> refreshConfirms;
        std::function<void()> openSupport;
        core::Scheduler *scheduler = nullptr; // outlives the controller
        bool reducedMotion = false;
    };

    // The status and retry calls of the profile client, each limited to 12 seconds.
    static Services overProfile(std::shared_ptr<profile::ProfileNetworkService> profile,
                                std::function<core::Future<bool>()> refreshConfirms,
                                std::function<void()> openSupport, core::Scheduler *scheduler);

    explicit OnboardingFinishingController(Services services, QObject *parent = nullptr);
    ~OnboardingFinishingController() override;

    const OnboardingFinishingUiState &state() const { return _state; }
    bool reducedMotion() const { return _services.reducedMotion; }

    // The page is on screen: the first check runs once the event loop turns.
    Q_INVOKABLE void start();
    // The page is gone: nothing more is scheduled, late replies are dropped.
    Q_INVOKABLE void dispose();
    // "Check again": one retry at a time, then a check.
    Q_INVOKABLE void retry();
    // "Contact support".
    Q_INVOKABLE void contactSupport();
    // The application's lifecycle: active resumes with a check, any other state pauses.
    void applicationStateChanged(Qt::ApplicationState state);
    // Follows the process's lifecycle (AppLifecycle) from now on.
    void followApplicationLifecycle();
    // Runs one check unless one is running, the page is gone, paused or entering.
    core::Future<core::Done> check();

signals:
    void stateChanged();
    // Closes the page with its result, always true.
    void finished(bool result);

private:
    void setState(OnboardingFinishingUiState next);
    void update(const std::function<void(OnboardingFinishingUiState &)> &change);
    void showConnectionGuidance(OnboardingFinishingUiState &s) const;
    void endCheck(const core::Promise<core::Done> &done);
    void scheduleNext();
    qint64 elapsedMs() const;
    // The call's result, or none once the limit passed first.
    core::Future<std::optional<profile::ProfileResult>>
    limited(const std::function<core::Future<profile::ProfileResult>()> &call);

    Services _services;
    OnboardingFinishingUiState _state;
    qint64 _openedAtMs = 0;
    core::Scheduler::TimerId _pollTimer = 0;
    core::Scheduler::TimerId _startTimer = 0;
    bool _disposed = false;
    bool _finished = false;
};

} // namespace osvara::onboarding
