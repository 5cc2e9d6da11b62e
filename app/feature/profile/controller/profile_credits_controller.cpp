/*
 * Loads the credit balance and publishes it as one state. load hands every caller the future kept
 * in _inFlight, and runLoad clears it when the reply arrives. resetState raises _generation, so an
 * older reply can be told apart.
 */
#include "feature/profile/controller/profile_credits_controller.h"

#include "core/network/check_for_server_error.h"
#include "feature/profile/model/profile_credit_balance.h"

using namespace osvara::core;

namespace osvara::profile {

ProfileCreditsController::ProfileCreditsController(std::shared_ptr<chat::MessageNetworkService> messages,
                                                   QObject *parent)
    : QObject(parent), _messages(std::move(messages))
{}

void ProfileCreditsController::setState(ProfileCreditsUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void ProfileCreditsController::resetState()
{
    ++_generation;
    // Forgetting the old request lets the next load send its own instead of joining it.
    _inFlight.reset();
    setState(ProfileCreditsUiState{});
}

Future<ProfileCreditsController::LoadResult> ProfileCreditsController::load()
{
    if (_inFlight)
        return *_inFlight;
    _inFlight = runLoad();
    return *_inFlight;
}

Future<ProfileCreditsController::LoadResult> ProfileCreditsController::runLoad()
{
    const int generation = _generation;
    return _messages->getCreditBalance().then(
        this, [this, generation](const chat::RestResult &reply) -> LoadResult {
            // Tested before _inFlight is cleared, because by now it may hold a newer request.
            if (generation != _generation)
                return Done{}; // the balance of the user before the reset
            // Cleared on failures too, so a later load can retry.
            _inFlight.reset();
            if (!reply)
                return unexpected(reply.error());
            if (CheckForServerError::errorOccured(reply.value(), {{}, {}, false}))
                return Done{};
            const ProfileCreditBalance balance =
                ProfileCreditBalance::fromPayload(reply.value() ? reply.value()->json() : QJsonObject());
            ProfileCreditsUiState::Changes c;
            // The names cross here: the available amount becomes balanceCredits, and the reply's
            // balanceCredits becomes the gross figure.
            c.balanceCredits = balance.availableCredits;
            c.grossBalanceCredits = balance.balanceCredits;
            c.reservedCredits = balance.reservedCredits;
            c.hasLoaded = true;
            // An unchanged balance still signals: revision 3 becomes 4, so the states differ.
            c.successfulLoadRevision = _state.successfulLoadRevision + 1;
            setState(_state.copyWith(c));
            return Done{};
        });
}

} // namespace osvara::profile
