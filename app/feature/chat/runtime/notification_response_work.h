#pragma once
// NotificationResponseWork: a message the server accepted while the assistant still works on it.
#include "feature/chat/model/chat_date_time.h"

#include <QString>

namespace osvara::chat {

struct NotificationResponseWork {
    QString conversationId;
    QString clientMessageId;
    ChatDateTime acceptedAt;

    bool operator==(const NotificationResponseWork &) const = default;
};

} // namespace osvara::chat
