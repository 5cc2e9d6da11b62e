/*
 * Keeps the welcome screen's state and signals stateChanged only when a new value differs from it.
 */
#include "feature/onboarding/controller/welcome/onboarding_screen_controller_base.h"

namespace osvara::onboarding {

OnboardingScreenControllerBase::OnboardingScreenControllerBase(QObject *parent) : QObject(parent) {}

OnboardingScreenControllerBase::~OnboardingScreenControllerBase() = default;

void OnboardingScreenControllerBase::setState(OnboardingScreenUiState next)
{
    if (next == _state)
        return;
    // Stored before the signal, so a slot that calls state() reads the new value.
    _state = std::move(next);
    emit stateChanged();
}

} // namespace osvara::onboarding
