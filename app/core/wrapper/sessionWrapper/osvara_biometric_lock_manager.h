#pragma once
// The biometric app lock: while the general biometric setting is on, the window covers itself with
// the lock screen whenever it is minimised or hidden, until the user passes a biometric check.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::core {
class NavigatorKey;
}

namespace osvara::session {

class OsvaraBiometricLockManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One for the process")
    Q_PROPERTY(bool authenticating READ authenticating NOTIFY authenticatingChanged FINAL)
public:
    static OsvaraBiometricLockManager &instance();

    // Binds to the navigator's window; again with the same key does nothing.
    void initialize(core::NavigatorKey *key);
    void dispose();
    // Re-reads whether the lock applies and shows or removes the lock screen.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void unlock();
    // The lock screen's button: one check at a time; a failure says why in an error toast.
    Q_INVOKABLE void authenticate();

    bool isLockEngaged() const { return _locked || _overlayShown || _checksInProgress > 0; }
    bool isLocked() const { return _locked; }
    bool isOverlayShown() const { return _overlayShown; }
    bool authenticating() const { return _authenticating; }
    QQuickItem *overlayItem() const { return _overlay; }

    // Lifecycle: the window minimised or hidden, and shown again.
    void handlePause();
    void handleResume();

signals:
    void authenticatingChanged();

private:
    OsvaraBiometricLockManager() = default;
    bool lockApplies();
    void showLockScreen();
    void removeLockScreen();

    core::NavigatorKey *_key = nullptr;
    QMetaObject::Connection _lifecycle;
    QPointer<QQuickItem> _overlay;
    int _checksInProgress = 0;
    bool _locked = false;
    bool _overlayShown = false;
    bool _initialized = false;
    bool _paused = false;
    bool _authenticating = false;
};

} // namespace osvara::session
