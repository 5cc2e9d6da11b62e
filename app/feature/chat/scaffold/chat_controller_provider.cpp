/*
 * Builds the controller on first demand, keeps it shared, and disposes it on release or
 * destruction.
 */
#include "feature/chat/scaffold/chat_controller_provider.h"

namespace osvara::chat {

ChatControllerProvider::ChatControllerProvider(Factory factory, QObject *parent)
    : QObject(parent), _factory(std::move(factory))
{}

ChatControllerProvider::~ChatControllerProvider()
{
    if (_controller)
        _controller->dispose();
}

ChatController *ChatControllerProvider::controller()
{
    if (!_controller && _factory) {
        _controller = _factory();
        // A factory may return null; then no signal goes out and the next call tries again.
        if (_controller)
            emit controllerChanged();
    }
    return _controller.get();
}

void ChatControllerProvider::release()
{
    if (!_controller)
        return;
    // The member is emptied first, so slots of controllerChanged see no current controller, while
    // this local pointer keeps the object alive until they have run.
    std::shared_ptr<ChatController> gone = std::move(_controller);
    gone->dispose();
    emit controllerChanged();
    // Views drop their pointers on controllerChanged; late queued work is dropped by dispose.
    gone.reset();
}

} // namespace osvara::chat
