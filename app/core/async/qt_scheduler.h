#pragma once
// QtScheduler: the system clock and QTimer one-shots owned by this object (all stopped when it is
// destroyed). UI thread only.
#include "core/async/scheduler.h"

#include <QHash>
#include <QObject>

class QTimer;

namespace osvara::core {

class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    qint64 nowMilliseconds() const override;
    qint64 nowMicroseconds() const override;
    TimerId start(int delayMs, std::function<void()> fire) override;
    void cancel(TimerId id) override;

private:
    QHash<TimerId, QTimer *> _timers;
    TimerId _nextId = 1;
};

} // namespace osvara::core
