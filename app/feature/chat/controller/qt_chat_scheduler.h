#pragma once
// QtChatScheduler: the system clock and QTimer one-shots owned by this object (all stopped when
// it is destroyed). UI thread only.
#include "feature/chat/controller/chat_scheduler.h"

#include <QHash>
#include <QObject>

class QTimer;

namespace osvara::chat {

class QtChatScheduler final : public QObject, public ChatScheduler {
    Q_OBJECT
public:
    explicit QtChatScheduler(QObject *parent = nullptr);
    ~QtChatScheduler() override;

    qint64 nowMilliseconds() const override;
    qint64 nowMicroseconds() const override;
    TimerId start(int delayMs, std::function<void()> fire) override;
    void cancel(TimerId id) override;

private:
    QHash<TimerId, QTimer *> _timers;
    TimerId _nextId = 1;
};

} // namespace osvara::chat
