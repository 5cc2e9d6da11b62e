#pragma once
// InteractiveInputController: interactive requests of the open conversation as the chat page
// shows them. It follows the transcript, picks the active request, holds its session while the
// pin shows, and opens an ask card on that session for the ask dialog. Sessions live in its
// registry for as long as the pin or an open card holds them.
#include "feature/chat/controller/interactive_input/ask_card_controller.h"
#include "feature/chat/controller/interactive_input/interactive_pin_state.h"
#include "feature/chat/controller/interactive_input/interactive_session_registry.h"
#include "feature/chat/controller/interactive_input/pending_request_scan.h"

#include <QObject>
#include <memory>

namespace osvara::chat {

class InteractiveInputController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
    Q_PROPERTY(osvara::chat::InteractivePinState pin READ pin NOTIFY pinChanged FINAL)
    Q_PROPERTY(osvara::chat::AskCardController *card READ card NOTIFY cardChanged FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT FINAL)
public:
    explicit InteractiveInputController(InteractiveInputServices services, QObject *parent = nullptr);
    ~InteractiveInputController() override;

    // The open conversation's transcript changed.
    void setMessages(const SharedRows &messages);

    const InteractivePinState &pin() const { return _pin; }
    const std::optional<InteractiveRequestData> &activeRequest() const { return _active; }
    // The card of the open ask dialog, or null.
    AskCardController *card() const { return _card.get(); }
    bool reducedMotion() const { return _services.reducedMotion; }
    InteractiveSessionRegistry &sessions() { return _registry; }

    // Opens a card on the pin's request (a light haptic); false, and no card, when its session is
    // missing or has no surface: the dialog then closes at once.
    Q_INVOKABLE bool openAsk();
    // The ask dialog closed: the card goes; the session stays while the pin holds it.
    Q_INVOKABLE void closeAsk();

signals:
    void pinChanged();
    void cardChanged();

private:
    void publishPin();

    InteractiveInputServices _services;
    PendingRequestScan _scan;
    std::optional<InteractiveRequestData> _active;
    InteractiveSessionRegistry _registry;
    std::shared_ptr<InteractiveSurfaceSession> _pinSession;
    std::unique_ptr<AskCardController> _card;
    QMetaObject::Connection _pinValues;
    InteractivePinState _pin;
};

} // namespace osvara::chat
