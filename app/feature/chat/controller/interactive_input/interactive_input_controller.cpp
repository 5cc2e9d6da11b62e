/*
 * Derives the pin and the ask card from the transcript. A new list of rows is scanned for the
 * active request, whose session is acquired from the registry and held; changes of its values then
 * republish the pin. Opening the card acquires the session by the pin's id, so card and pin work
 * on the same answers.
 */
#include "feature/chat/controller/interactive_input/interactive_input_controller.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

InteractiveInputController::InteractiveInputController(InteractiveInputServices services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _registry([this] { return _active; })
{}

InteractiveInputController::~InteractiveInputController()
{
    // The connection is cut before the session is released, so nothing emitted during its teardown
    // can reach publishPin.
    _card.reset();
    disconnect(_pinValues);
    _pinSession.reset();
}

void InteractiveInputController::setMessages(const SharedRows &messages)
{
    // Only the rows that changed since the last list are read.
    auto next = _scan.update(messages);
    const QString nextId = next ? next->requestId : QString();
    const QString heldId = _pinSession ? _pinSession->request().requestId : QString();
    const bool changed = next != _active;
    // Must be set before acquire below: the registry reads it through its callback and builds a
    // session only for that request's id.
    _active = std::move(next);
    // A request that changed but kept its id keeps its session, and with it the answers entered so
    // far.
    if (!_pinSession || heldId != nextId || !_active) {
        disconnect(_pinValues);
        _pinSession.reset();
        if (_active && !nextId.isEmpty()) {
            _pinSession = _registry.acquire(nextId);
            if (_pinSession)
                _pinValues = connect(_pinSession.get(), &InteractiveSurfaceSession::valuesChanged, this,
                                     &InteractiveInputController::publishPin);
        }
    }
    if (changed || !_pinSession)
        publishPin();
}

void InteractiveInputController::publishPin()
{
    InteractivePinState next;
    // The pin shows the request as the session was built from it.
    if (_active && _active->isSupported() && _pinSession && !_pinSession->initError() &&
        _pinSession->hasSurface()) {
        const InteractiveSurfaceSession &s = *_pinSession;
        next.visible = true;
        next.requestId = s.request().requestId;
        next.title = s.request().form.title;
        const int required = s.requiredCount();
        next.statusText = required > 0 ? QString::number(s.completedRequiredCount()) + u"/"_s +
                                             QString::number(required) + u" answered"_s
                                       : u"Optional details"_s;
        next.accessibleName = next.title + u". "_s + next.statusText + u". Open request."_s;
    }
    // Value changes arrive here often, and most of the pin may stay the same; only a real
    // difference is signalled.
    if (next == _pin)
        return;
    _pin = std::move(next);
    emit pinChanged();
}

bool InteractiveInputController::openAsk()
{
    if (_services.haptics)
        _services.haptics->light();
    // A hidden pin has an empty id, so it ends in the refusal below.
    const QString id = _pin.requestId;
    auto session = id.isEmpty() ? nullptr : _registry.acquire(id);
    if (!session || !session->hasSurface()) {
        closeAsk();
        return false;
    }
    _card = std::make_unique<AskCardController>(std::move(session), _services);
    emit cardChanged();
    return true;
}

void InteractiveInputController::closeAsk()
{
    if (!_card)
        return;
    // The view may still read the card while it handles the close: delete it later.
    AskCardController *card = _card.release();
    emit cardChanged();
    card->deleteLater();
}

} // namespace osvara::chat
