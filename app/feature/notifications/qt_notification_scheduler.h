#pragma once
// QtNotificationScheduler: the system clock and QTimer one-shots on the UI event loop.
#include "feature/notifications/notification_scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace osvara::notifications {

class QtNotificationScheduler final : public QObject, public NotificationScheduler {
public:
    explicit QtNotificationScheduler(QObject *parent = nullptr) : QObject(parent) {}
    ~QtNotificationScheduler() override;
    qint64 nowMs() const override;
    TimerId start(int delayMs, std::function<void()> fire) override;
    void cancel(TimerId id) override;

private:
    QHash<TimerId, QPointer<QTimer>> _timers;
    TimerId _last = 0;
};

} // namespace osvara::notifications
