/*
 * Keeps each pending one-shot timer under its id until it fires, is cancelled or the scheduler is
 * destroyed.
 */
#include "feature/notifications/qt_notification_scheduler.h"

#include <QDateTime>

namespace osvara::notifications {

QtNotificationScheduler::~QtNotificationScheduler()
{
    for (const QPointer<QTimer> &timer : std::as_const(_timers))
        delete timer.data();
}

qint64 QtNotificationScheduler::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

NotificationScheduler::TimerId QtNotificationScheduler::start(int delayMs, std::function<void()> fire)
{
    // Counting up before use makes the first id 1, which keeps 0 free.
    const TimerId id = ++_last;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    connect(timer, &QTimer::timeout, this, [this, id, timer, fire = std::move(fire)] {
        // The entry goes before fire() runs, so a callback that cancels its own id finds nothing.
        _timers.remove(id);
        timer->deleteLater();
        fire();
    });
    _timers.insert(id, timer);
    timer->start();
    return id;
}

void QtNotificationScheduler::cancel(TimerId id)
{
    if (const QPointer<QTimer> timer = _timers.take(id))
        timer->deleteLater();
}

} // namespace osvara::notifications
