#pragma once
// PendingApproval: one checkpoint at which the assistant waits for the user's permission.
#include "feature/chat/model/chat_date_time.h"

#include <QString>

namespace osvara::chat {

struct PendingApproval {
    QString id;
    QString summary;
    QString conversationId;
    ChatDateTime createdAt;
    ChatDateTime expiresAt;
    bool expired = false;

    bool operator==(const PendingApproval &) const = default;
};

} // namespace osvara::chat
