/*
 * Derives chat state values by copying: a change is laid over a full copy of the current value, so
 * the source object stays as it was and can still be compared with the result.
 */
#include "feature/chat/runtime/chat_state.h"

namespace osvara::chat {

ChatState ChatState::initial(bool isConnected, bool isReconnecting)
{
    // Fields not set here keep their in-class defaults, so the lists start empty and the
    // conversation id has no value.
    ChatState state;
    state._isConnected = isConnected;
    state._isReconnecting = isReconnecting;
    return state;
}

ChatState ChatState::copyWith(const Changes &changes) const
{
    // Starting from a full copy means a field added to Changes but not applied below is silently
    // ignored.
    ChatState next = *this;
    if (changes.messages)
        next._messages = *changes.messages;
    if (changes.activityMessages)
        next._activityMessages = *changes.activityMessages;
    next._conversationId = applyPatch(_conversationId, changes.conversationId);
    // Presence decides, not truth: with the flag true, a given false yields false, while an absent
    // value leaves it true.
    next._isTyping = changes.isTyping.value_or(_isTyping);
    next._isConnected = changes.isConnected.value_or(_isConnected);
    next._typingMessage = applyPatch(_typingMessage, changes.typingMessage);
    next._isLoadingMessages = changes.isLoadingMessages.value_or(_isLoadingMessages);
    next._isReconnecting = changes.isReconnecting.value_or(_isReconnecting);
    next._isAgentProcessing = changes.isAgentProcessing.value_or(_isAgentProcessing);
    next._isThinking = changes.isThinking.value_or(_isThinking);
    next._activityLabel = applyPatch(_activityLabel, changes.activityLabel);
    next._activityIcon = applyPatch(_activityIcon, changes.activityIcon);
    if (changes.pendingApprovals)
        next._pendingApprovals = *changes.pendingApprovals;
    if (changes.conversations)
        next._conversations = *changes.conversations;
    if (changes.folders)
        next._folders = *changes.folders;
    if (changes.processingConversationIds)
        next._processingConversationIds = *changes.processingConversationIds;
    next._isLoadingConversations = changes.isLoadingConversations.value_or(_isLoadingConversations);
    next._actionableFailure = applyPatch(_actionableFailure, changes.actionableFailure);
    return next;
}

ChatConversationStatus ChatState::status() const
{
    // The values are matched by position, so swapping two neighbouring flags would still compile.
    return {_isTyping, _typingMessage, _isAgentProcessing, _isThinking, _activityLabel, _activityIcon};
}

} // namespace osvara::chat
