#pragma once
// DBusSettingsPortal: the settings portal of the session bus (org.freedesktop.portal.Desktop at
// /org/freedesktop/portal/desktop, interface org.freedesktop.portal.Settings). A read asks ReadOne,
// or Read of older portals; a running portal answers at once, one the bus still has to start
// answers when it has started, and without a portal the answer is an invalid value. Changes come
// from its SettingChanged signal. UI thread only.
#include "core/platform/desktop_settings_portal.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <vector>

namespace osvara::core {

class DBusSettingsPortal final : public QObject, public DesktopSettingsPortal {
    Q_OBJECT
public:
    // How long a running portal may take to answer the first read.
    static constexpr int readTimeoutMs = 1000;

    explicit DBusSettingsPortal(QDBusConnection bus, QObject *parent = nullptr);

    void read(const QString &group, const QString &key, QObject *context, Answer answer) override;
    void watch(QObject *context, Changed changed) override;

    // The value inside the variants D-Bus wraps it in.
    static QVariant unwrapped(QVariant value);

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readLater(const QString &method, const QString &group, const QString &key, QPointer<QObject> context,
                   Answer answer);

    QDBusConnection _bus;
    std::vector<std::pair<QPointer<QObject>, Changed>> _watchers;
};

} // namespace osvara::core
