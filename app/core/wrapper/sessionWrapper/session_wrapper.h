#pragma once
// SessionWrapper: wraps the application frame; turns the session-expiry signal into one notice
// and one logout, and tells the user when the keychain cannot keep the sign-in.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::session {

class SessionWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SessionWrapper(QQuickItem *parent = nullptr);

    // The reaction to a change of the expiry signal (public for tests of the wrapper alone).
    void handleJwtState();
};

} // namespace osvara::session
