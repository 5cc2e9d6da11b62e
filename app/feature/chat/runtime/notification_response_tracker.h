#pragma once
// NotificationResponseTracker: remembers, per conversation, a message accepted while the assistant
// is busy and, 15 seconds later, makes the conversation eligible for a "notify me" offer.
// Listeners are told that something changed, without details. UI thread only.
#include "core/async/scheduler.h"
#include "feature/chat/runtime/notification_response_work.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <optional>

namespace osvara::chat {

class NotificationResponseTracker final : public QObject {
    Q_OBJECT
public:
    static constexpr int windowMs = 15'000;

    explicit NotificationResponseTracker(core::Scheduler &scheduler, QObject *parent = nullptr);
    ~NotificationResponseTracker() override;

    void accepted(const QString &conversationId, const QString &clientMessageId);
    void remove(const QString &conversationId);
    void retainActive(const QSet<QString> &activeConversationIds);
    std::optional<NotificationResponseWork> eligible(const QString &conversationId) const;
    void dispose();

signals:
    void changed();

private:
    core::Scheduler &_scheduler;
    QHash<QString, NotificationResponseWork> _work;
    QHash<QString, core::Scheduler::TimerId> _timers;
    bool _disposed = false;
};

} // namespace osvara::chat
