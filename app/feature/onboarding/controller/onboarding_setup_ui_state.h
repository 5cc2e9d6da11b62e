/*
 * A plain value that the setup controller copies, edits and publishes, with its fields readable
 * from QML and its texts defaulting to the saving stage.
 */
#pragma once
// The setup's shared state: the step, the time-zone lists and search, the catalog version with the
// chosen goal, and the texts of the workspace preparation while the setup is submitted.
#include "feature/onboarding/model/onboarding_catalog.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::onboarding {

struct OnboardingSetupUiState {
    Q_GADGET
    QML_VALUE_TYPE(onboardingSetupUiState)
    QML_UNCREATABLE("Made by the setup controller")
    Q_PROPERTY(int step MEMBER step FINAL)
    Q_PROPERTY(bool loadingTimezones MEMBER loadingTimezones FINAL)
    Q_PROPERTY(bool searchingTimezones MEMBER searchingTimezones FINAL)
    Q_PROPERTY(bool submitting MEMBER submitting FINAL)
    Q_PROPERTY(QString submittingPhase MEMBER submittingPhase FINAL)
    Q_PROPERTY(QString submittingStage MEMBER submittingStage FINAL)
    Q_PROPERTY(QString submittingTitle MEMBER submittingTitle FINAL)
    Q_PROPERTY(QString submittingDescription MEMBER submittingDescription FINAL)
    Q_PROPERTY(QStringList timezones MEMBER timezones FINAL)
    Q_PROPERTY(QStringList timezoneSuggestions MEMBER timezoneSuggestions FINAL)
    Q_PROPERTY(bool loadingConfig MEMBER loadingConfig FINAL)
    Q_PROPERTY(int onboardingVersion MEMBER onboardingVersion CONSTANT FINAL)
    Q_PROPERTY(int catalogVersion MEMBER catalogVersion FINAL)
public:
    // These starting texts serve twice: as the defaults below and as the values restored at the
    // start of each completion.
    static inline const QString startedPhase = QStringLiteral("started");
    static inline const QString savingProfileStage = QStringLiteral("saving_profile");
    static inline const QString savingTitle = QStringLiteral("Saving your setup");
    static inline const QString savingDescription =
        QStringLiteral("Keeping your name, tone, and preferences ready for future chats.");

    int step = 0;
    bool loadingTimezones = false;
    bool searchingTimezones = false;
    bool submitting = false;
    QString submittingPhase = startedPhase;
    QString submittingStage = savingProfileStage;
    QString submittingTitle = savingTitle;
    QString submittingDescription = savingDescription;
    QStringList timezones;
    QStringList timezoneSuggestions;
    // True from the start, unlike loadingTimezones, so the configuration counts as loading even
    // before initialize runs.
    bool loadingConfig = true;
    int onboardingVersion = 12;
    int catalogVersion = 1;
    // Has no Q_PROPERTY, so QML does not see it as a property; it stays empty until a goal is
    // found in the catalog.
    std::optional<OnboardingVisualContext> visualContext;

    // Compares every field, the visual context included. setState relies on this to decide whether
    // to emit, so a field left out would change without a signal.
    bool operator==(const OnboardingSetupUiState &) const = default;
};

} // namespace osvara::onboarding
