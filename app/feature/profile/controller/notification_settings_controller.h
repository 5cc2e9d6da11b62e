#pragma once
// NotificationSettingsController: the notification settings page's behaviour. It joins the
// system's authorization, the per-user delivery switch and the backend preferences into the push
// row and the promotions row, reloads when the application returns to the foreground, and changes
// either switch. Completions that arrive after the page closed change nothing on screen. UI thread
// only.
#include "feature/profile/controller/notification_settings_port.h"
#include "feature/profile/controller/profile_toasts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::profile {

struct NotificationSettingsUiState {
    Q_GADGET
    QML_VALUE_TYPE(notificationSettingsUiState)
    QML_UNCREATABLE("Owned by the notification settings controller")
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(bool savingPush MEMBER savingPush FINAL)
    Q_PROPERTY(bool savingPromotions MEMBER savingPromotions FINAL)
    Q_PROPERTY(bool pushOn READ pushOn FINAL)
    Q_PROPERTY(QString pushDescription READ pushDescription FINAL)
    Q_PROPERTY(bool promotions READ promotions FINAL)
public:
    PushPreferences preferences;
    PushAuthorization authorization = PushAuthorization::notDetermined;
    bool deliveryEnabled = true;
    bool loading = true;
    bool savingPush = false;
    bool savingPromotions = false;
    PushRegistration registration = PushRegistration::skipped;

    bool authorized() const
    {
        return authorization == PushAuthorization::authorized ||
               authorization == PushAuthorization::provisional;
    }
    bool denied() const
    {
        return authorization == PushAuthorization::denied ||
               authorization == PushAuthorization::deniedPermanently;
    }
    bool allCategoriesOn() const
    {
        return preferences.assistantResponses && preferences.schedulesAndActions &&
               preferences.productUpdates;
    }
    bool pushOn() const;
    QString pushDescription() const;
    bool promotions() const { return preferences.promotions; }
    static QString registrationMessage(PushRegistration status);

    bool operator==(const NotificationSettingsUiState &) const = default;
};

class NotificationSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the application")
    Q_PROPERTY(osvara::profile::NotificationSettingsUiState state READ state NOTIFY stateChanged FINAL)
public:
    explicit NotificationSettingsController(std::shared_ptr<NotificationSettingsPort> port,
                                            ProfileToasts toasts = {}, QObject *parent = nullptr);

    const NotificationSettingsUiState &state() const { return _state; }

    Q_INVOKABLE void viewShown();
    Q_INVOKABLE void viewClosed();
    // The application came back to the foreground.
    void applicationResumed();
    core::Future<core::Done> load();
    Q_INVOKABLE void setPushEnabled(bool enabled);
    Q_INVOKABLE void setPromotionsEnabled(bool enabled);

    core::Future<core::Done> lastChange() const { return _change; }

signals:
    void stateChanged();

private:
    enum class Switch { push, promotions };
    // A switch's change in flight: finish clears the switch's busy flag (still on screen) and
    // ends lastChange; failed puts the state back, toasts the failure, then finishes.
    struct Change {
        std::function<void()> finish;
        std::function<void()> failed;
    };
    // Shows the state with the switch's busy flag set and gives its change; restore runs on
    // failure while the view is still on screen.
    Change beginChange(Switch which, NotificationSettingsUiState shown, std::function<void()> restore,
                       const QString &failure);
    static bool &saving(NotificationSettingsUiState &state, Switch which);

    void setState(NotificationSettingsUiState next);
    bool onScreen(int view) const { return _shown && view == _view; }
    core::Future<core::Done> turnPushOn(int view);

    std::shared_ptr<NotificationSettingsPort> _port;
    ProfileToasts _toasts;
    NotificationSettingsUiState _state;
    bool _shown = false;
    int _view = 0;
    core::Future<core::Done> _change = core::Future<core::Done>::ready(core::Done{});
};

} // namespace osvara::profile
