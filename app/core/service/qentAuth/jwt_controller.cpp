/*
 * Keeps a two-value expiry state, with both public setters going through one function that drops
 * repeats.
 */
#include "core/service/qentAuth/jwt_controller.h"

using namespace Qt::StringLiterals;

namespace osvara::session {

QString jwtStateText(JwtState state)
{
    return state == JwtState::expired ? u"JwtState.expired"_s : u"JwtState.none"_s;
}

JwtController &JwtController::internal()
{
    static JwtController *controller = new JwtController; // lives for the process
    return *controller;
}

void JwtController::sessionExpired()
{
    setState(JwtState::expired);
}

void JwtController::reset()
{
    setState(JwtState::none);
}

void JwtController::setState(JwtState next)
{
    if (_state == next)
        return;
    // Stored before the signal goes out, so a slot that reads jwtState() or calls reset() works on
    // the new value.
    _state = next;
    emit jwtStateChanged(next);
}

} // namespace osvara::session
