/*
 * Builds the user's chat controller on demand through the factory and, on release, disposes it and
 * parks it until the next one is built.
 */
#include "feature/chat/controller/chat_user_scope.h"

#include <QQmlEngine>

namespace osvara::chat {

ChatUserScope::ChatUserScope(Factory factory, QObject *parent) : QObject(parent), _factory(std::move(factory))
{}

ChatUserScope::~ChatUserScope()
{
    if (_controller)
        _controller->dispose();
}

ChatController *ChatUserScope::controller()
{
    if (!_controller && _factory) {
        _released.clear(); // the pages of the last user are gone by the time a new one signs in
        _controller = _factory();
        if (_controller)
            emit controllerChanged();
    }
    return _controller.get();
}

ChatControllerBase *ChatUserScope::pageController()
{
    ChatController *c = controller();
    // A parentless object returned to QML would otherwise pass to the engine, whose garbage
    // collector could delete it under the shared pointer.
    if (c)
        QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
    return c;
}

void ChatUserScope::release()
{
    if (!_controller)
        return;
    // The member is emptied before dispose runs, so code called from there finds no current
    // controller.
    std::shared_ptr<ChatController> gone = std::move(_controller);
    gone->dispose();
    _released.push_back(std::move(gone));
    emit controllerChanged();
}

} // namespace osvara::chat
