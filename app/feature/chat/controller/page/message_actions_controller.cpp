/*
 * Holds the state of the action menu for one user message: opening takes a copy of the message,
 * and copying, selecting or deleting then works on that copy. Closing drops the copy, while the
 * text selection sheet keeps its own text and outlives the menu. Deletion needs a request and then
 * a confirming answer, and finishes asynchronously. A generation number, raised on every open and
 * effective close, tells a late result whether its menu is still there.
 */
#include "feature/chat/controller/page/message_actions_controller.h"

#include "feature/chat/controller/timeline/user_message_text.h"
#include "feature/chat/runtime/timeline_row_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

MessageActionsController::MessageActionsController(Ports ports, QObject *parent)
    : QObject(parent), _ports(std::move(ports))
{}

void MessageActionsController::openFor(const QString &messageId, double bubbleWidth, double availableWidth)
{
    const QString id = messageId.trimmed();
    // While a delete runs no other message can be opened, so its result cannot meet a different
    // one.
    if (id.isEmpty() || !_ports.messages || _deleting)
        return;
    for (const ChatMessage &m : _ports.messages()) {
        // A row without an id (still streaming, or only sent) goes by its render key.
        if (m.id.trimmed() != id && messageRenderKey(m) != id)
            continue;
        _message = m;
        ++_generation;
        _confirming = false;
        _alignment = actionsHorizontalAlignment(bubbleWidth, availableWidth);
        _timeLabel = _ports.timeLabel ? _ports.timeLabel(m.createdAt) : QString();
        setChanged();
        return;
    }
}

void MessageActionsController::close()
{
    if (!_message && !_confirming)
        return;
    _message.reset();
    _confirming = false;
    ++_generation;
    setChanged();
}

void MessageActionsController::copy()
{
    if (!_message)
        return;
    // The text is taken first because close() resets the message.
    const QString t = text();
    if (_ports.copyText)
        _ports.copyText(t);
    close();
    if (_ports.showSuccess)
        _ports.showSuccess(u"Message copied"_s);
}

void MessageActionsController::selectText()
{
    if (!_message)
        return;
    _selectText = text();
    close();
    // Set after close(), which leaves the sheet's fields alone, so listeners are told twice: menu
    // gone, then sheet open.
    _selectOpen = true;
    setChanged();
}

void MessageActionsController::closeSelectSheet()
{
    if (!_selectOpen)
        return;
    _selectOpen = false;
    setChanged();
}

void MessageActionsController::requestDelete()
{
    if (!_message || _deleting || _confirming)
        return;
    _confirming = true;
    setChanged();
}

void MessageActionsController::answerDelete(bool confirmed)
{
    if (!_confirming)
        return;
    // Cleared before anything else, so a second answer to the same question does nothing.
    _confirming = false;
    if (!confirmed || !_message || _deleting || !_ports.deleteMessage) {
        setChanged();
        return;
    }
    _deleting = true;
    setChanged();
    const int generation = _generation;
    _ports.deleteMessage(*_message).onFinished(this, [this, generation](const DeleteResult &result) {
        _deleting = false;
        if (!result) {
            // The actions stay open, so the user can try again.
            if (_ports.deleteFailed)
                _ports.deleteFailed(result.error());
            setChanged();
            return;
        }
        // The menu was closed while the delete ran, so its outcome gets no toast; a failure above
        // is reported regardless.
        if (generation != _generation || !_message) {
            setChanged();
            return;
        }
        close();
        // A finished request can still carry false, meaning nothing was deleted; the menu closes
        // in both cases.
        if (result.value()) {
            if (_ports.showSuccess)
                _ports.showSuccess(u"Message deleted"_s);
        } else if (_ports.showError) {
            _ports.showError(u"Unable to delete message"_s);
        }
    });
}

} // namespace osvara::chat
