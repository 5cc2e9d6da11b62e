/*
 * Sorts timeline rows by their sender, type, phase, row kind, durability and event type. The
 * central decision is isFinalAssistantResult, a chain of early returns whose order sets which
 * field wins. isAssistantWorkMessage asks it first, so a row is not both answer and work. The
 * functions read the row or state they are given and change nothing, so they can be called in any
 * order.
 */
#include "feature/chat/runtime/timeline_row_rules.h"

#include "core/json/json_read.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/runtime/chat_state.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString trimmedOf(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

bool isAgent(const ChatMessage &row)
{
    return row.sender == MessageSender::agent;
}

// A row without a type matches no member.
bool hasType(const ChatMessage &row, MessageType::Member member)
{
    return row.type && row.type->member() == member;
}

} // namespace

QString lowerTrimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed().toLower() : QString();
}

QString timelineEventType(const ChatMessage &row)
{
    return core::json::lowerTrimmed(row.content.metadata.value(u"eventType"_s));
}

QString messageRenderKey(const ChatMessage &row)
{
    for (const QString &candidate :
         {trimmedOf(row.agentStreamPartId), trimmedOf(row.clientMessageId), row.id.trimmed()}) {
        if (!candidate.isEmpty())
            return candidate;
    }
    // This fallback key depends on the text, so it changes when the text does; only a row with one
    // of the ids above keeps its key while its text grows.
    const QString type = row.type ? row.type->jsonValue() : u"unknown"_s;
    const QString time = row.createdAt ? row.createdAt->toIso8601() : u"no-time"_s;
    const size_t hash = qHash(row.content.text.trimmed(), size_t(0));
    return row.sender.jsonValue() % u'-' % type % u'-' % time % u'-' % QString::number(quint64(hash));
}

bool isInteractiveAskRow(const ChatMessage &row)
{
    return isAgent(row) && lowerTrimmed(row.agentType) == u"tool_ask"_s && row.metadata &&
           row.metadata->interactiveRequest.has_value();
}

bool isStandaloneScheduledResult(const ChatMessage &row)
{
    // The agent type is compared trimmed and in lower case, but the marker must appear in exactly
    // this spelling, anywhere in the text.
    return isAgent(row) && (lowerTrimmed(row.agentType) == u"scheduled_result"_s ||
                            row.content.text.contains(u"OSVARA_TASK_RESULT_JSON:"_s));
}

bool isCompletedUnphasedTranscriptAssistant(const ChatMessage &row)
{
    return isAgent(row) && !row.isStreaming && lowerTrimmed(row.phase).isEmpty() &&
           (lowerTrimmed(row.rowKind) == keys::rowKindTranscriptAssistant ||
            lowerTrimmed(row.durability) == keys::durabilityTranscript);
}

bool isFinalAssistantResult(const ChatMessage &row, bool requireExplicitFinalPhase)
{
    if (!isAgent(row))
        return false;
    // These refusals run before the phase is trusted: a thinking row, a tool row or a row without
    // content is not the answer even if its phase says "final_answer".
    if (hasType(row, MessageType::thinking) || hasType(row, MessageType::notify))
        return false;
    const QString kind = lowerTrimmed(row.rowKind);
    if (kind == keys::rowKindTranscriptToolCompleted)
        return false;
    if (timelineEventType(row).startsWith(u"tool."_s))
        return false;
    const QString phase = lowerTrimmed(row.phase);
    if (phase == u"commentary"_s || phase == u"provisional"_s)
        return false;
    // Attachments alone are enough content, so an answer that only delivers a file passes.
    if (QStringView(row.content.text).trimmed().isEmpty() && row.content.attachments.isEmpty() &&
        row.content.attachmentItems.isEmpty())
        return false;
    // This stands above the row kind test, so an explicit final phase wins even on a row of an
    // activity kind.
    if (phase == u"final_answer"_s)
        return true;
    if (kind.startsWith(keys::rowKindActivityPrefix))
        return false;
    // At this point a phase that is not empty is neither final nor one of the known interim ones,
    // so the row is not taken as the answer.
    if (!phase.isEmpty())
        return false;
    if (requireExplicitFinalPhase)
        return false;
    // A finished transcript row is accepted without a look at its type, so it passes even when the
    // type is missing.
    if (isCompletedUnphasedTranscriptAssistant(row))
        return true;
    if (!row.type)
        return false;
    return row.type->isContent();
}

bool isAssistantWorkMessage(const ChatMessage &row)
{
    // Called with the default argument, so an unphased answer is kept out of the work rows as
    // well.
    if (!isAgent(row) || isFinalAssistantResult(row))
        return false;
    const QString phase = lowerTrimmed(row.phase);
    const QString kind = lowerTrimmed(row.rowKind);
    const QString event = timelineEventType(row);
    if (phase == u"commentary"_s || phase == u"provisional"_s ||
        lowerTrimmed(row.durability) == keys::durabilityActivity ||
        kind.startsWith(keys::rowKindActivityPrefix) || kind.contains(keys::rowKindToolWord) ||
        event.startsWith(u"tool."_s) || event.startsWith(u"work."_s))
        return true;
    // A streaming "final_answer" row with no text yet gets here, because the check above refuses
    // empty rows. The phase test keeps it from being shown as work.
    return row.isStreaming && phase != u"final_answer"_s;
}

bool isToolActivityMessage(const ChatMessage &row)
{
    return lowerTrimmed(row.rowKind).contains(keys::rowKindToolWord) ||
           timelineEventType(row).startsWith(u"tool."_s);
}

bool isChatTurnActive(const ChatState &state)
{
    if (state.isAgentProcessing() || state.isThinking() || state.isTyping())
        return true;
    const QString id = trimmedOf(state.conversationId());
    const FixedList<QString> processing = state.processingConversationIds();
    // An empty id is not looked up, so a chat that has no id yet counts as active only through the
    // flags above.
    return !id.isEmpty() && std::find(processing.begin(), processing.end(), id) != processing.end();
}

} // namespace osvara::chat
