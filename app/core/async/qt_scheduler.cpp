/*
 * Provides the wall clock and one-shot timers on Qt's event loop. Each pending timer sits in a
 * table under its id, and whichever of firing or cancelling takes it out first schedules its
 * deletion.
 */
#include "core/async/qt_scheduler.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>

namespace osvara::core {

QtScheduler::QtScheduler(QObject *parent) : QObject(parent) {}

QtScheduler::~QtScheduler()
{
    for (QTimer *timer : std::as_const(_timers)) {
        timer->stop();
        delete timer;
    }
}

qint64 QtScheduler::nowMilliseconds() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 QtScheduler::nowMicroseconds() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

Scheduler::TimerId QtScheduler::start(int delayMs, std::function<void()> fire)
{
    const TimerId id = _nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    connect(timer, &QTimer::timeout, this, [this, id, fire = std::move(fire)] {
        // The entry leaves the table before fire runs, so cancelling this id from inside fire
        // finds nothing. Deletion is deferred because the timer is still emitting its signal here.
        if (QTimer *done = _timers.take(id))
            done->deleteLater();
        fire();
    });
    _timers.insert(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    if (QTimer *timer = _timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace osvara::core
