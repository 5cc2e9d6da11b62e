/*
 * Condenses the chat's many activity signals into one small value, so comparing two snapshots
 * tells whether anything the shell follows has changed.
 */
#include "feature/home/controller/shell_chat_snapshot.h"

#include "feature/chat/runtime/chat_state.h"

namespace osvara::home {

ShellChatSnapshot ShellChatSnapshot::of(const chat::ChatState &state)
{
    ShellChatSnapshot s;
    s.conversationId = state.conversationId();
    // An id of only blanks becomes empty here and is never looked up among the processing
    // conversations.
    const QString open = state.conversationId().value_or(QString()).trimmed();
    s.busy = state.isLoadingMessages() || state.isAgentProcessing() || state.isThinking() ||
             state.isTyping() ||
             (!open.isEmpty() && state.processingConversationIds().toList().contains(open)) ||
             !state.pendingApprovals().isEmpty();
    return s;
}

} // namespace osvara::home
