/*
 * Holds the setup screen's published state and passes on its changes.
 */
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller_base.h"

namespace osvara::onboarding {

OnboardingSetupScreenControllerBase::OnboardingSetupScreenControllerBase(QObject *parent) : QObject(parent) {}

OnboardingSetupScreenControllerBase::~OnboardingSetupScreenControllerBase() = default;

void OnboardingSetupScreenControllerBase::setState(OnboardingSetupScreenUiState next)
{
    if (next == _state)
        return;
    // Replaced before the signal, so a handler that calls state() reads the new values.
    _state = std::move(next);
    emit stateChanged();
}

} // namespace osvara::onboarding
