#pragma once
// ScheduledReplyContextProvider: holds the pending reply to a scheduled run (if any) for the
// composer; set and cleared by its users, lives for the application's life. UI thread only.
#include "feature/chat/model/scheduled_reply_context.h"

#include <QObject>
#include <optional>

namespace osvara::chat {

class ScheduledReplyContextProvider final : public QObject {
    Q_OBJECT
public:
    explicit ScheduledReplyContextProvider(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<ScheduledReplyContext> &context() const { return _context; }
    // Replaces the context; an equal one changes nothing and announces nothing.
    void set(const std::optional<ScheduledReplyContext> &context);
    void clear() { set(std::nullopt); }

signals:
    void changed();

private:
    std::optional<ScheduledReplyContext> _context;
};

} // namespace osvara::chat
