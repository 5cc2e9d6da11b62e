#pragma once
// DesktopSettingsPortal: the desktop's settings as the settings portal publishes them, one value
// by its group and key, and every change. DBusSettingsPortal is the session bus's; tests give
// their own. UI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace osvara::core {

class DesktopSettingsPortal {
public:
    using Answer = std::function<void(const QVariant &value)>;
    using Changed = std::function<void(const QString &group, const QString &key, const QVariant &value)>;

    virtual ~DesktopSettingsPortal() = default;

    // One setting's value, handed to `answer` at once or later while `context` lives; an invalid
    // value when there is no portal or the portal has no such setting.
    virtual void read(const QString &group, const QString &key, QObject *context, Answer answer) = 0;
    // Each change the portal announces from now on, while `context` lives.
    virtual void watch(QObject *context, Changed changed) = 0;
};

} // namespace osvara::core
