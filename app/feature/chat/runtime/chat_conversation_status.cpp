/*
 * Builds a changed copy of a status and leaves the original alone: an unset flag keeps its current
 * value, and the optional fields go through applyPatch.
 */
#include "feature/chat/runtime/chat_conversation_status.h"

namespace osvara::chat {

ChatConversationStatus ChatConversationStatus::copyWith(const Changes &changes) const
{
    // Starts from defaults, so a field not assigned below would be reset in every copy.
    ChatConversationStatus next;
    next.isTyping = changes.isTyping.value_or(isTyping);
    next.typingMessage = applyPatch(typingMessage, changes.typingMessage);
    next.isAgentProcessing = changes.isAgentProcessing.value_or(isAgentProcessing);
    next.isThinking = changes.isThinking.value_or(isThinking);
    next.activityLabel = applyPatch(activityLabel, changes.activityLabel);
    next.activityIcon = applyPatch(activityIcon, changes.activityIcon);
    return next;
}

} // namespace osvara::chat
