/*
 * Covers the navigator's window with a QML lock screen when it is minimised or hidden, and takes
 * it off after a passed check or once the lock no longer applies. Visibility changes drive
 * handlePause() and handleResume(), which decide through lockApplies(). The decision is held in
 * _locked and the presence of the screen in _overlayShown; the two differ when the screen could
 * not be built, and a later refresh() then tries again. initialize() has to come first, since
 * pause and resume do nothing without it.
 */
#include "core/wrapper/sessionWrapper/osvara_biometric_lock_manager.h"

#include "core/navigation/navigator_key.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "core/theme/color_tokens.h"
#include "core/toast/qent_toast.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::session {

OsvaraBiometricLockManager &OsvaraBiometricLockManager::instance()
{
    static OsvaraBiometricLockManager *manager = new OsvaraBiometricLockManager; // lives for the process
    return *manager;
}

void OsvaraBiometricLockManager::initialize(core::NavigatorKey *key)
{
    if (_initialized && _key == key)
        return;
    _initialized = true;
    _key = key;
    // A new key may belong to another window; the old window must no longer pause or resume this
    // object.
    disconnect(_lifecycle);
    QQuickItem *navigator = key ? key->navigator() : nullptr;
    if (QQuickWindow *window = navigator ? navigator->window() : nullptr) {
        _lifecycle = connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
            if (v == QWindow::Minimized || v == QWindow::Hidden)
                handlePause();
            else
                handleResume();
        });
    }
    // Runs on the next turn of the event loop; dispose() may have been called by then, hence the
    // second look at _initialized.
    QTimer::singleShot(0, this, [this] {
        if (_initialized)
            refresh();
    });
}

void OsvaraBiometricLockManager::dispose()
{
    disconnect(_lifecycle);
    removeLockScreen();
    _key = nullptr;
    _initialized = false;
    _locked = false;
    _paused = false;
}

bool OsvaraBiometricLockManager::lockApplies()
{
    // While the count is above zero isLockEngaged() answers true, so whoever asks from within
    // these calls is not told that the window is open.
    ++_checksInProgress;
    bool applies = false;
    if (QentAuth::isLoggeIn() && QentFingerPrint::instance().isBiometricEnabled()) {
        if (QentFingerPrint::instance().isBiometricAvailable())
            applies = true;
        else // a lock that can never be lifted is switched off; stored credentials stay
            (void)QentFingerPrint::instance().disableBiometric(BiometricAuthType::general, false);
    }
    --_checksInProgress;
    return applies;
}

void OsvaraBiometricLockManager::refresh()
{
    if (lockApplies()) {
        _locked = true;
        showLockScreen();
    } else {
        _locked = false;
        removeLockScreen();
    }
}

void OsvaraBiometricLockManager::unlock()
{
    _locked = false;
    removeLockScreen();
}

void OsvaraBiometricLockManager::handlePause()
{
    if (!_initialized || _paused)
        return;
    // Going from minimised to hidden counts as one pause. In the same way a change from windowed
    // to maximised reaches handleResume() with _paused false and does nothing.
    _paused = true;
    if (lockApplies()) {
        _locked = true;
        showLockScreen();
    }
}

void OsvaraBiometricLockManager::handleResume()
{
    if (!_initialized || !_paused)
        return;
    _paused = false;
    if (!_locked)
        return;
    // The check is made anew, because the setting or the hardware may have changed while the
    // window was away; if the lock no longer applies, it is lifted here without a prompt.
    refresh();
}

void OsvaraBiometricLockManager::showLockScreen()
{
    if (_overlayShown)
        return;
    QQuickItem *layer = _key ? _key->overlay() : nullptr;
    QQmlEngine *engine = _key && _key->navigator() ? qmlEngine(_key->navigator()) : nullptr;
    if (!layer || !engine)
        return; // a later resume or refresh tries again
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Osvara/Session/BiometricAuthOverlay.qml"_s));
    // The screen lies on its own black dim in either theme, so it wears the dark theme's tokens.
    QObject *object = component.createWithInitialProperties(
        {{u"manager"_s, QVariant::fromValue(this)},
         {u"tokens"_s, QVariant::fromValue(core::ColorTokens::of(true))}});
    auto *item = qobject_cast<QQuickItem *>(object);
    // Also reached when the component failed to load: object is then null, and deleting null does
    // nothing.
    if (!item) {
        delete object;
        return;
    }
    _overlayShown = true;
    // The first call places the item in the layer's scene, the second makes the layer own it.
    item->setParentItem(layer);
    item->setParent(layer);
    item->setZ(1e7); // above every route and the window's popup layer (pages, dialogs, toasts)
    _overlay = item;
}

void OsvaraBiometricLockManager::removeLockScreen()
{
    // Null when no screen was built, or when the layer has already destroyed it.
    if (_overlay) {
        _overlay->setVisible(false);
        _overlay->setParentItem(nullptr); // off the window at once; destroyed once its signals are done
        _overlay->deleteLater();
    }
    _overlay = nullptr;
    _overlayShown = false;
}

void OsvaraBiometricLockManager::authenticate()
{
    if (_authenticating)
        return;
    _authenticating = true;
    emit authenticatingChanged();
    QentFingerPrint::instance().authenticateWithBiometric().onFinished(
        this, [this](const FingerprintAuthResult &r) {
            // On success the screen is off the window before authenticating turns false. On
            // failure _locked and the screen stay as they are, so the user can try again.
            if (r.isSuccess)
                unlock();
            else
                core::QentToast::showError(r.message.isEmpty() ? u"Authentication failed. Please try again."_s
                                                               : r.message);
            _authenticating = false;
            emit authenticatingChanged();
        });
}

} // namespace osvara::session
