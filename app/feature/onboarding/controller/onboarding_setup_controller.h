#pragma once
// OnboardingSetupController: the setup's state for the whole process, shared by the setup screen
// and its inputs. It loads the onboarding configuration and time zones, searches time zones (only
// the latest search counts), sends the server draft and the completion through the profile REST
// client, and follows the workspace preparation's progress events on the realtime connection.
// The answers themselves belong to the setup screen. UI thread only.
#include "core/async/future.h"
#include "feature/onboarding/controller/onboarding_progress_socket.h"
#include "feature/onboarding/controller/onboarding_setup_ui_state.h"
#include "feature/profile/model/profile_network_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::onboarding {

class OnboardingSetupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(osvara::onboarding::OnboardingSetupUiState state READ state NOTIFY stateChanged FINAL)
public:
    static constexpr int suggestionLimit = 24;

    struct Services {
        std::shared_ptr<profile::ProfileNetworkService> profile;
        OnboardingProgressSocket *socket = nullptr; // outlives the controller
        std::function<std::optional<QString>()> token;
        std::function<core::Future<std::optional<QString>>()>
            refreshToken; // asked once when there is no token
        std::function<std::optional<QString>()> deviceId;
        QString address; // the backend base address
    };

    explicit OnboardingSetupController(Services services, QObject *parent = nullptr);
    ~OnboardingSetupController() override;

    const OnboardingSetupUiState &state() const { return _state; }

    // Step 0, then the time zones and the configuration, asked together. A failed or unreadable
    // reply ends the loading flags and keeps the previous lists and version.
    core::Future<core::Done> initialize();
    // The step clamped into 0..total-1; ignored while submitting or when total is not positive.
    Q_INVOKABLE void goToStep(int position, int total);
    Q_INVOKABLE void nextStep(int total);
    Q_INVOKABLE void previousStep();
    // The catalog goal of the category at the state's catalog version; none keeps the previous one.
    std::optional<OnboardingVisualContext> selectLocalGoal(const QString &category);
    // Whether the trimmed text names a listed (else a suggested) time zone, ignoring case.
    Q_INVOKABLE bool isSupportedTimezone(const QString &text) const;
    // Adopts a chosen time zone: listed once, the only suggestion, the search over.
    Q_INVOKABLE void selectTimezone(const QString &text);
    // Asks the server for zones matching the trimmed query; an empty query clears the suggestions.
    // A failed search ends the search and clears the suggestions.
    core::Future<core::Done> searchTimezones(const QString &query);
    core::Future<profile::ProfileResult> saveOnboardingDraft(const profile::OnboardingAnswers &answers);
    // Submitting is true exactly while the completion request runs.
    core::Future<profile::ProfileResult> completeOnboarding(const profile::OnboardingAnswers &answers);
    // Registers the progress handler once and connects the socket when it is down.
    core::Future<core::Done> bindProvisioningProgress();
    void unbindProvisioningProgress();
    bool isProgressBound() const { return _progressBound; }

signals:
    void stateChanged();

private:
    void setState(OnboardingSetupUiState next);
    void onProgress(const QJsonValue &data);
    void connectWith(const std::optional<QString> &token);

    Services _services;
    OnboardingSetupUiState _state;
    int _searchGeneration = 0;
    bool _progressBound = false;
};

} // namespace osvara::onboarding
