#pragma once
// OnboardingScreenControllerBase: what the welcome screen of "/onboarding" sees: whether a sign-in
// is busy and which provider spins, the illustration's motion, and the screen's three actions. The
// application's OnboardingScreenController and the view tests' fake derive from it.
#include "feature/onboarding/controller/art/onboarding_art_motion.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

struct OnboardingScreenUiState {
    Q_GADGET
    QML_VALUE_TYPE(onboardingScreenUiState)
    QML_UNCREATABLE("Made by the welcome screen's controller")
    // A sign-in runs: both buttons are dimmed and ignore presses.
    Q_PROPERTY(bool busy MEMBER busy FINAL)
    // The Google button shows its spinner.
    Q_PROPERTY(bool googleLoading MEMBER googleLoading FINAL)
public:
    bool busy = false;
    bool googleLoading = false;
    bool operator==(const OnboardingScreenUiState &) const = default;
};

class OnboardingScreenControllerBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application for each welcome screen")
    Q_PROPERTY(osvara::onboarding::OnboardingScreenUiState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::onboarding::OnboardingArtMotion *artMotion READ artMotion CONSTANT FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
public:
    explicit OnboardingScreenControllerBase(QObject *parent = nullptr);
    ~OnboardingScreenControllerBase() override;

    const OnboardingScreenUiState &state() const { return _state; }
    virtual OnboardingArtMotion *artMotion() const = 0;
    virtual bool reducedMotion() const = 0;

    // The screen is shown: "auth_screen_viewed", and the welcome scene plays once.
    Q_INVOKABLE virtual void start() = 0;
    // The screen is gone: a late sign-in still records its events but navigates nowhere.
    Q_INVOKABLE virtual void dispose() = 0;
    Q_INVOKABLE virtual void continueWithGoogle() = 0;
    Q_INVOKABLE virtual void continueWithEmail() = 0;
    // "Terms and conditions" in the external browser.
    Q_INVOKABLE virtual void openTerms() = 0;

signals:
    void stateChanged();
    void reducedMotionChanged();

protected:
    void setState(OnboardingScreenUiState next);

private:
    OnboardingScreenUiState _state;
};

} // namespace osvara::onboarding
