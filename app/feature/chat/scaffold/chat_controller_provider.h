#pragma once
// ChatControllerProvider: hands out the one chat controller, building it at its first use (the
// signed-in page appearing) and releasing it when the user scope ends (logout), so the next user
// gets a fresh one.
#include "feature/chat/controller/chat_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::chat {

class ChatControllerProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
public:
    using Factory = std::function<std::shared_ptr<ChatController>()>;

    explicit ChatControllerProvider(Factory factory, QObject *parent = nullptr);
    ~ChatControllerProvider() override;

    // The controller, built now when there is none.
    ChatController *controller();
    // The controller if one was built, without building it.
    ChatController *current() const { return _controller.get(); }
    // Disposes the controller and forgets it; the next controller() builds a new one.
    void release();

signals:
    void controllerChanged();

private:
    Factory _factory;
    std::shared_ptr<ChatController> _controller;
};

} // namespace osvara::chat
