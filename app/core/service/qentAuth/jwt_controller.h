#pragma once
// The process-wide session-expiry signal: whoever learns that the backend refused the session
// raises it; only the session wrapper turns it into a notice and a logout.
#include <QObject>
#include <QString>

namespace osvara::session {

enum class JwtState { none, expired };

// "JwtState." followed by the value's name.
QString jwtStateText(JwtState state);

class JwtController : public QObject {
    Q_OBJECT
public:
    static JwtController &internal();

    JwtState jwtState() const { return _state; }
    // Sets the state to expired unless it already is.
    void sessionExpired();
    // Sets the state to none unless it already is.
    void reset();

signals:
    // Emitted synchronously, and only when the value changes.
    void jwtStateChanged(osvara::session::JwtState state);

private:
    JwtController() = default;
    void setState(JwtState next);
    JwtState _state = JwtState::none;
};

} // namespace osvara::session
