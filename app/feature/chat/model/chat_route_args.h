#pragma once
// ChatRouteArgs: what opens the chat page ("/ChatPage") on a conversation.
#include "core/json/json_value.h"
#include "feature/chat/model/scheduled_reply_context.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace osvara::chat {

struct ChatRouteArgs {
    QString conversationId{}; // never blank
    std::optional<ScheduledReplyContext> replyContext{};

    // A record is itself; a JSON object (any map form) needs a non-blank "conversationId" and
    // may carry a "replyContext"; anything else gives nothing.
    static std::optional<ChatRouteArgs> fromObject(const QVariant &object);
    static std::optional<ChatRouteArgs> fromObject(const core::JsonValue &object);

    bool operator==(const ChatRouteArgs &) const = default;
};

} // namespace osvara::chat

Q_DECLARE_METATYPE(osvara::chat::ChatRouteArgs)
