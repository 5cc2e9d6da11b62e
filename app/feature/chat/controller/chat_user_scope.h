#pragma once
// ChatUserScope: the signed-in user's chat. It builds the one chat controller at its first use
// (the chat page appearing) and ends it when the user scope ends (logout), so the next user gets
// a fresh one.
#include "feature/chat/controller/chat_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace osvara::chat {

class ChatUserScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
public:
    using Factory = std::function<std::shared_ptr<ChatController>()>;

    explicit ChatUserScope(Factory factory, QObject *parent = nullptr);
    ~ChatUserScope() override;

    // The controller, built now when there is none.
    ChatController *controller();
    // The same, for a page the root view opens (the scope keeps owning it).
    Q_INVOKABLE osvara::chat::ChatControllerBase *pageController();
    // The controller if one was built, without building it.
    ChatController *current() const { return _controller.get(); }
    // Disposes the controller: its views show an inactive, empty chat. The object itself lives
    // until the next controller is built or the scope ends, so that a page still on screen never
    // holds a dangling one.
    void release();

signals:
    void controllerChanged();

private:
    Factory _factory;
    std::shared_ptr<ChatController> _controller;
    std::vector<std::shared_ptr<ChatController>> _released;
};

} // namespace osvara::chat
