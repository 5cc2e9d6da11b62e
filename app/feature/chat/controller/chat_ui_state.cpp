/*
 * Projects a ChatState and the composer's draft into the flat value the page reads. of copies the
 * flags and lists and derives the status line, and withoutLists makes the light copy for QML.
 * Absent and blank texts both end as empty strings, so the page needs one test for nothing to
 * show.
 */
#include "feature/chat/controller/chat_ui_state.h"

#include "feature/chat/runtime/timeline_row_rules.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString stateTrimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// The first condition that holds decides, so the order is a priority: a lost connection hides an
// upload, and an upload hides what the assistant does.
QString statusLineOf(const ChatState &s, bool uploading)
{
    if (!s.isConnected())
        return s.isReconnecting() ? u"Connecting…"_s : u"Offline, trying again"_s;
    if (uploading)
        return u"Uploading attachments…"_s;
    // The label counts only while the assistant works or types; during thinking alone the fixed
    // text below is used.
    if (QString label = stateTrimmedOf(s.activityLabel());
        !label.isEmpty() && (s.isAgentProcessing() || s.isTyping()))
        return label;
    if (s.isTyping())
        return stateTrimmedOf(s.typingMessage()).isEmpty() ? u"Osvara is thinking..."_s
                                                           : stateTrimmedOf(s.typingMessage());
    if (s.isThinking())
        return u"Osvara is thinking..."_s;
    if (s.isAgentProcessing())
        return u"Osvara is working..."_s;
    if (s.isLoadingMessages())
        return u"Loading the conversation…"_s;
    return {};
}

} // namespace

ChatUiState ChatUiState::of(const ChatState &state, bool uploading, const QStringList &attachmentPaths)
{
    ChatUiState ui;
    ui.active = true;
    ui.connected = state.isConnected();
    ui.busy = state.isAgentProcessing() || state.isTyping() || state.isThinking();
    ui.statusLine = statusLineOf(state, uploading);
    ui.conversationId = stateTrimmedOf(state.conversationId());
    ui.loadingConversations = state.isLoadingConversations();
    ui.uploading = uploading;
    ui.attachmentPaths = attachmentPaths;
    // Each path adds a name, even an empty one, so both lists keep the same indexes.
    for (const QString &path : attachmentPaths)
        ui.attachmentNames << QFileInfo(path).fileName();
    ui.turnActive = isChatTurnActive(state);
    ui.loadingMessages = state.isLoadingMessages();
    ui.hasActionableFailure = state.actionableFailure().has_value();
    ui.messages = state.getMessages();
    ui.hasMessages = !ui.messages.isEmpty();
    ui.activityLabel = stateTrimmedOf(state.activityLabel());
    ui.activityMessages = state.activityMessages().toList();
    ui.conversations = state.conversations().toList();
    ui.folders = state.folders().toList();
    ui.busyConversationIds = state.processingConversationIds().toList();
    ui.approvals = state.pendingApprovals().toList();
    return ui;
}

// A list added to ChatUiState has to be emptied here too. hasMessages was computed in of and keeps
// its value.
ChatUiState ChatUiState::withoutLists() const
{
    ChatUiState flags = *this;
    flags.messages = {};
    flags.activityMessages = {};
    flags.conversations = {};
    flags.folders = {};
    flags.busyConversationIds = {};
    flags.approvals = {};
    return flags;
}

} // namespace osvara::chat
