/*
 * Runs delayed callbacks on single-shot QTimers, found by id in _timers. An entry lives from start
 * until its timer fires or is cancelled, so cancelling a finished or unknown id does nothing.
 */
#include "feature/chat/controller/qt_chat_scheduler.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>

namespace osvara::chat {

QtChatScheduler::QtChatScheduler(QObject *parent) : QObject(parent) {}

QtChatScheduler::~QtChatScheduler()
{
    for (QTimer *timer : std::as_const(_timers)) {
        timer->stop();
        delete timer;
    }
}

qint64 QtChatScheduler::nowMilliseconds() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 QtChatScheduler::nowMicroseconds() const
{
    using namespace std::chrono;
    // Wall-clock time, which can jump when the system clock is adjusted.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ChatScheduler::TimerId QtChatScheduler::start(int delayMs, std::function<void()> fire)
{
    // Ids begin at 1, which leaves 0 free to mean no timer.
    const TimerId id = _nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    connect(timer, &QTimer::timeout, this, [this, id, fire = std::move(fire)] {
        // The entry goes before the callback runs, so the callback may start or cancel timers
        // freely. Deletion is deferred because this timer is still emitting its signal.
        if (QTimer *done = _timers.take(id))
            done->deleteLater();
        fire();
    });
    _timers.insert(id, timer);
    timer->start();
    return id;
}

void QtChatScheduler::cancel(TimerId id)
{
    if (QTimer *timer = _timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace osvara::chat
