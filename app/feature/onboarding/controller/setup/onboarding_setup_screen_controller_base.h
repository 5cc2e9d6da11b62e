#pragma once
// OnboardingSetupScreenControllerBase: what the conversational setup screen sees. It publishes one
// OnboardingSetupScreenUiState and the illustration's motion, and takes the screen's actions. The
// application's OnboardingSetupScreenController and the view tests' fake derive from it; the page
// takes one as a required property. UI thread only.
#include "feature/onboarding/controller/art/onboarding_art_motion.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_ui_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class OnboardingSetupScreenControllerBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application for each setup screen")
    Q_PROPERTY(osvara::onboarding::OnboardingSetupScreenUiState state READ state NOTIFY stateChanged FINAL)
    // Drives the current step's one-shot illustration and the store grid's loop.
    Q_PROPERTY(osvara::onboarding::OnboardingArtMotion *artMotion READ artMotion CONSTANT FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
public:
    explicit OnboardingSetupScreenControllerBase(QObject *parent = nullptr);
    ~OnboardingSetupScreenControllerBase() override;

    const OnboardingSetupScreenUiState &state() const { return _state; }
    virtual OnboardingArtMotion *artMotion() const = 0;
    virtual bool reducedMotion() const = 0;

    // The page's first frame is on screen: the draft is restored and the setup initialised.
    Q_INVOKABLE virtual void start() = 0;
    // The page is gone: timers stop, the progress handler is unbound, late results are dropped.
    Q_INVOKABLE virtual void dispose() = 0;
    // The footer's button, built for that step: moves on only while that step is current.
    Q_INVOKABLE virtual void continuePressed(int builtForStep) = 0;
    // The frame's back button, Alt+Left and the mouse's back button. True when the page itself may
    // close (step 0, nothing submitted); otherwise the previous step is shown when allowed.
    Q_INVOKABLE virtual bool backRequested() = 0;
    // "I’m not sure" under the spend step's button.
    Q_INVOKABLE virtual void unsurePressed() = 0;
    // The wheel's item changed: -1 for "Choose", else the count 0..20.
    Q_INVOKABLE virtual void selectCount(int count) = 0;
    // The slider moved (rounded dollars), and its drag ended.
    Q_INVOKABLE virtual void selectSpend(int amount) = 0;
    Q_INVOKABLE virtual void commitSpend(int amount) = 0;
    // An option of the current choice list (forgotten charge, weekly use or discovery).
    Q_INVOKABLE virtual void selectChoice(const QString &id) = 0;
    // The name field's text changed; its action key.
    Q_INVOKABLE virtual void setNameText(const QString &text) = 0;
    Q_INVOKABLE virtual void submitName() = 0;
    // The time-zone field's text changed (the search follows 120 ms after the last change); a
    // suggestion was chosen.
    Q_INVOKABLE virtual void setTimezoneText(const QString &text) = 0;
    Q_INVOKABLE virtual void chooseTimezone(const QString &zone) = 0;

signals:
    void stateChanged();
    void reducedMotionChanged();
    // The name field takes the keyboard focus; any field gives it up.
    void nameFocusRequested();
    void focusCleared();

protected:
    // Equal states publish nothing; a different one replaces the state and emits once.
    void setState(OnboardingSetupScreenUiState next);

private:
    OnboardingSetupScreenUiState _state;
};

} // namespace osvara::onboarding
