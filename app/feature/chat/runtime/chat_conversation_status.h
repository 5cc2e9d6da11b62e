#pragma once
// ChatConversationStatus: the typing and processing flags of one conversation.
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/nullable_patch.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatConversationStatus {
    bool isTyping = false;
    std::optional<QString> typingMessage;
    bool isAgentProcessing = false;
    bool isThinking = false;
    std::optional<QString> activityLabel;
    std::optional<ActivityIcon> activityIcon;

    struct Changes {
        std::optional<bool> isTyping;
        NullablePatch<QString> typingMessage;
        std::optional<bool> isAgentProcessing;
        std::optional<bool> isThinking;
        NullablePatch<QString> activityLabel;
        NullablePatch<ActivityIcon> activityIcon;
    };

    ChatConversationStatus copyWith(const Changes &changes) const;

    // Whether any of typing, processing or thinking is on.
    bool isBusy() const { return isTyping || isAgentProcessing || isThinking; }

    bool operator==(const ChatConversationStatus &) const = default;
};

} // namespace osvara::chat
