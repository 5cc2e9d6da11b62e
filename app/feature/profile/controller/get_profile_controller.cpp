/*
 * Fetches the signed-in user and deletes the account, publishing progress and results as whole
 * replacement states through setState. Both requests remember _generation when they start, and
 * resetTo raises it, which is how a late reply is recognised as belonging to an earlier user. A
 * fetched user passes through the session's cached user before it reaches the state.
 */
#include "feature/profile/controller/get_profile_controller.h"

#include "core/model/current_user_response.h"
#include "core/network/check_for_server_error.h"
#include "core/service/qentAuth/qent_auth.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::profile {
namespace {

const CheckForServerError::Options silent{{}, {}, false};

// The user of a successful reply: none for a failure, a missing reply or an envelope without "data".
std::optional<CurrentUser> userOf(const chat::RestResult &reply)
{
    if (!reply || CheckForServerError::errorOccured(reply.value(), silent))
        return std::nullopt;
    // Parsing can fail on its own, so a reply without an error may still give no user.
    const auto read = CurrentUserResponse::fromJson(reply.value()->json());
    if (!read)
        return std::nullopt;
    return read.value().data;
}

} // namespace

GetProfileController::GetProfileController(std::shared_ptr<chat::MessageNetworkService> messages,
                                           std::shared_ptr<ProfileNetworkService> profile,
                                           std::optional<CurrentUser> cachedUser, QObject *parent)
    : QObject(parent), _messages(std::move(messages)), _profile(std::move(profile)),
      _state(GetProfileUiState::initial(std::move(cachedUser)))
{}

void GetProfileController::setState(GetProfileUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void GetProfileController::reset()
{
    // The empty user means keep the current one. The generation stays too, so a refresh still
    // running can deliver its user.
    setState(_state.copyWith(std::nullopt, false));
}

void GetProfileController::resetTo(std::optional<CurrentUser> cachedUser)
{
    // Raised before the signal, so a refresh started by a stateChanged listener already belongs to
    // the new user.
    ++_generation;
    setState(GetProfileUiState::initial(std::move(cachedUser)));
}

Future<Done> GetProfileController::refreshUser()
{
    const int generation = _generation;
    setState(_state.copyWith(std::nullopt, true));
    return _messages->getProfile().then(this, [this, generation](const chat::RestResult &reply) {
        if (generation != _generation)
            return; // fetched for the user before the reset
        std::optional<CurrentUser> user = userOf(reply);
        if (user)
            user = session::QentAuth::updateCurrentUser(*user);
        // Without a user this only clears the busy flag.
        setState(_state.copyWith(std::move(user), false));
    });
}

Future<bool> GetProfileController::deleteAccount()
{
    if (_state.isDeletingAccount)
        return Future<bool>::ready(false);
    const int generation = _generation;
    setState(_state.copyWith(std::nullopt, std::nullopt, true));
    return _profile->deleteAccount().then(this, [this, generation](const ProfileResult &reply) {
        // A reset in between protects only the state; the caller still gets the deletion's real
        // outcome.
        if (generation == _generation)
            setState(_state.copyWith(std::nullopt, std::nullopt, false));
        return reply.hasValue() && !CheckForServerError::errorOccured(reply.value(), silent);
    });
}

} // namespace osvara::profile
