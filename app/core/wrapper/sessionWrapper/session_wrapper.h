#pragma once
// SessionWrapper: wraps the application frame; turns the session-expiry signal into one notice
// and one logout, and tells the user when the keychain cannot keep the sign-in.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::session {

class SessionWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // From an expiry's logout until it has navigated: the signed-in pages are to be hidden, so
    // the emptied shell never shows on the way to the sign-in page.
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged FINAL)
public:
    explicit SessionWrapper(QQuickItem *parent = nullptr);

    bool leaving() const { return _leaving; }
    // The reaction to a change of the expiry signal (public for tests of the wrapper alone).
    void handleJwtState();

signals:
    void leavingChanged();

private:
    void setLeaving(bool leaving);
    bool _leaving = false;
};

} // namespace osvara::session
