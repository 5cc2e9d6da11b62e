/*
 * Reads one JSON row into a ChatMessage, and unpacks realtime data into such a row beforehand.
 * read walks the fields in order, handing each to a helper that tries several keys, and stops at
 * the first error. The strictness is passed down to the helpers whose rules depend on it: a strict
 * row fails on fields of the wrong kind, while a lenient one mostly leaves them empty and accepts
 * more shapes. Timeline events take their own path for text, sender and type, since their details
 * sit in "payload" and "rawPayload". At the end, texts that repeat across rows go through a shared
 * pool.
 */
#include "feature/chat/model/message_record_reader.h"

#include "core/json/json_read.h"
#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/message_normalizers.h"
#include "feature/chat/model/text_pool.h"
#include "feature/chat/model/unique_time_id.h"

#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

using Strictness = RecordStrictness;

// NOLINTBEGIN(bugprone-macro-parentheses): var names the variable it declares
#define OSVARA_TRY(var, expr)                                                                                \
    auto var = (expr);                                                                                       \
    if (!var)                                                                                                \
        return core::unexpected(var.error());
// NOLINTEND(bugprone-macro-parentheses)

// --- Timeline events ---------------------------------------------------------------------------

struct EventParts {
    QString type; // trimmed, lower-cased
    // Both objects are empty when the row lacks them or holds another kind of value, so a lookup
    // simply finds nothing.
    core::JsonObject payload;
    core::JsonObject raw;
};

EventParts eventParts(const core::JsonObject &row)
{
    return {core::json::lowerTrimmed(row.value(u"type"_s)),
            core::json::objectOrEmpty(row.value(u"payload"_s)),
            core::json::objectOrEmpty(row.value(u"rawPayload"_s))};
}

// "kind" is "event" (trimmed, any case).
bool isTimelineEvent(const core::JsonObject &row)
{
    return core::json::lowerTrimmed(row.value(u"kind"_s)) == u"event"_s;
}

// "tool.user." types share the prefix but do not count as tool runs, so they get no stable id, row
// kind or durability from the tool rules.
bool isToolType(const QString &type)
{
    return type.startsWith(u"tool."_s) && !type.startsWith(u"tool.user."_s);
}

// Accepts "tool.user." types too; rowKindOf and durabilityOf rule those out with isToolEvent
// before they ask.
bool isTerminalToolType(const QString &type)
{
    return type.startsWith(u"tool."_s) && (type.endsWith(u".completed"_s) || type.endsWith(u".failed"_s));
}

bool isToolEvent(const core::JsonObject &row, const QString &type)
{
    return isTimelineEvent(row) && isToolType(type);
}

// Goes from the most specific key to the plain "id", and within each key from the payload to the
// raw payload. A payload "id" counts only when no "toolCallId" or "callId" is filled in either
// object.
QString callIdOf(const EventParts &e)
{
    return core::json::firstNonEmpty({e.payload.value(u"toolCallId"_s), e.raw.value(u"toolCallId"_s),
                                      e.payload.value(u"callId"_s), e.raw.value(u"callId"_s),
                                      e.payload.value(u"id"_s), e.raw.value(u"id"_s)});
}

// Reads "tool" as a text; a tool given as an object with a name is handled in toolNameOf.
QString eventToolName(const EventParts &e)
{
    return core::json::firstNonEmpty({e.payload.value(u"toolName"_s), e.raw.value(u"toolName"_s),
                                      e.payload.value(u"tool"_s), e.raw.value(u"tool"_s)});
}

// The label a bare timeline event shows.
QString fallbackTimelineEventLabel(const core::JsonObject &row)
{
    const EventParts e = eventParts(row);
    const QString &type = e.type;
    QString tool = eventToolName(e);
    // Has to stand before the wider "tool." test, which would otherwise give these events a label.
    if (type.startsWith(u"tool.user."_s))
        return QString();
    // For tool "search" the endings give "Running search...", "search completed." and "search
    // failed.". Any other ending gives the tool name alone, possibly empty.
    if (type.startsWith(u"tool."_s)) {
        if (type.endsWith(u".started"_s))
            return tool.isEmpty() ? u"Running tool..."_s : u"Running "_s + tool + u"..."_s;
        if (type.endsWith(u".completed"_s))
            return tool.isEmpty() ? u"Tool step completed."_s : tool + u" completed."_s;
        if (type.endsWith(u".failed"_s))
            return tool.isEmpty() ? u"Tool step failed."_s : tool + u" failed."_s;
        return tool;
    }
    if (type == u"approval.requested"_s)
        return u"Your approval is needed to continue."_s;
    if (type == u"approval.resolved"_s)
        return u"Approval decision received."_s;
    if (type == u"agent.started"_s || type == u"agent.start"_s)
        return u"Assistant started working."_s;
    if (type == u"agent.done"_s || type == u"agent.completed"_s)
        return u"Assistant finished this step."_s;
    if (type == u"turn.start"_s)
        return u"Working on your request."_s;
    if (type == u"turn.end"_s)
        return u"Update completed."_s;
    if (type == u"message_start"_s || type == u"message.start"_s)
        return u"Processing..."_s;
    // An unlisted type is shown as it is, in lower case: "Queue.Paused" gives "Status update:
    // queue.paused".
    if (!type.isEmpty())
        return u"Status update: "_s + type;
    return u"Status update."_s;
}

MessageContent contentFromTimelineEvent(const core::JsonObject &row)
{
    const EventParts e = eventParts(row);
    MessageContent content;
    // Tries the event's own wording from the user message down to the description, payload before
    // raw payload, and ends with the general label. It can still be empty, for example for a
    // "tool.user." event without any text.
    content.text = core::json::firstNonEmpty(
        {e.payload.value(u"userMessage"_s), e.raw.value(u"userMessage"_s), e.payload.value(u"message"_s),
         e.raw.value(u"message"_s), e.payload.value(u"summary"_s), e.raw.value(u"summary"_s),
         e.payload.value(u"description"_s), e.raw.value(u"description"_s),
         core::JsonValue(fallbackTimelineEventLabel(row))});
    // Read from the row and not from the event parts, so that the metadata keeps the type's
    // original letter case.
    content.metadata.insert(u"eventType"_s, core::json::textOrEmpty(row.value(u"type"_s)).trimmed());
    // The plain "id" is a candidate here and in callIdOf. An event with only a payload "id" of
    // "a1" therefore carries "a1" as both approval id and tool call id.
    const QString approvalId =
        core::json::firstNonEmpty({e.payload.value(u"approvalId"_s), e.raw.value(u"approvalId"_s),
                                   e.payload.value(u"id"_s), e.raw.value(u"id"_s)});
    if (!approvalId.isEmpty())
        content.metadata.insert(u"approvalId"_s, approvalId);
    if (const QString callId = callIdOf(e); !callId.isEmpty())
        content.metadata.insert(u"toolCallId"_s, callId);
    if (const QString tool = eventToolName(e); !tool.isEmpty())
        content.metadata.insert(u"toolName"_s, tool);
    return content;
}

// --- Identity ----------------------------------------------------------------------------------

// The first of two keys that is present and not null, trimmed, when not blank.
std::optional<QString> aliasText(const core::JsonObject &row, const QString &key, const QString &alias)
{
    // Only an absent or null first key opens the way to the alias; a blank text under the first
    // key ends the search with no value.
    core::JsonValue v = row.value(key);
    if (core::json::isAbsent(v))
        v = row.value(alias);
    return core::json::optionalText(v);
}

std::optional<QString> conversationIdOf(const core::JsonObject &row, Strictness strictness)
{
    if (auto id = aliasText(row, u"conversationId"_s, u"conversation_id"_s))
        return id;
    const core::JsonValue conversation = row.value(u"conversation"_s);
    // When "conversation" is an object its ids settle the matter, even if both are blank.
    if (conversation.isMap())
        return aliasText(conversation.toMap(), u"id"_s, u"_id"_s);
    // A lenient row may name its conversation directly, as in "conversation": "c9". A strict row
    // gets no conversation id from that.
    if (strictness == Strictness::lenient)
        return core::json::optionalText(conversation);
    return std::nullopt;
}

// Leaves the event type out, so all events of one tool call in one conversation share an id. With
// "conversation": "c9" and call "k7", a lenient read gives "tool-c9-k7" and a strict one
// "tool-noconversation-k7", so ids match only between reads of the same strictness.
QString stableToolTimelineEventId(const core::JsonObject &row, Strictness strictness)
{
    const EventParts e = eventParts(row);
    if (!isToolEvent(row, e.type))
        return QString();
    const QString callId = callIdOf(e);
    if (callId.isEmpty())
        return QString();
    const QString conversation = conversationIdOf(row, strictness).value_or(QString());
    return u"tool-"_s + (conversation.isEmpty() ? u"noconversation"_s : conversation) + u'-' + callId;
}

// The stable id needs no separate test for events, because it is empty for anything but a tool
// event with a call id. It must come first, or the row's own id would separate the events of one
// call.
QString messageIdOf(const core::JsonObject &row, Strictness strictness)
{
    if (QString stable = stableToolTimelineEventId(row, strictness); !stable.isEmpty())
        return stable;
    if (const auto id = core::json::textForm(row.value(u"_id"_s)))
        return *id;
    if (const auto id = core::json::textForm(row.value(u"id"_s)))
        return *id;
    // Unique even for several id-less rows read within one millisecond.
    return uniqueTimeId();
}

// Events come from the agent even if the row names another sender. For other rows a recognised
// "sender" wins, then the exact role "user", then an agent type beginning with "user_".
MessageSender senderOf(const core::JsonObject &row)
{
    if (isTimelineEvent(row))
        return MessageSender::agent;
    if (const auto sender = MessageSender::fromValue(core::json::textForm(row.value(u"sender"_s))))
        return *sender;
    if (core::json::textForm(row.value(u"role"_s)) == u"user"_s)
        return MessageSender::user;
    if (core::json::lowerTrimmed(row.value(u"agentType"_s)).startsWith(u"user_"_s))
        return MessageSender::user;
    return MessageSender::agent;
}

// --- Classification ----------------------------------------------------------------------------

bool isToolNotifyMessage(const core::JsonObject &row)
{
    // The row kind is lower-cased before the comparison, so its spelling in the row does not
    // matter.
    return core::json::lowerTrimmed(row.value(u"agentType"_s)) == u"tool_notify"_s ||
           core::json::lowerTrimmed(row.value(u"rowKind"_s)) == keys::rowKindTranscriptToolCompleted;
}

bool containsScheduledResultEnvelope(const core::JsonObject &row)
{
    // Any sign of a user row ends the search at once, so a user who quotes the marker does not
    // turn the message into a notice.
    if (core::json::lowerTrimmed(row.value(u"sender"_s)) == u"user"_s ||
        core::json::lowerTrimmed(row.value(u"role"_s)) == u"user"_s ||
        core::json::lowerTrimmed(row.value(u"agentType"_s)).startsWith(u"user_"_s))
        return false;
    if (core::json::textOrEmpty(row.value(u"text"_s)).contains(keys::scheduledResultMarker))
        return true;
    const core::JsonValue content = row.value(u"content"_s);
    // Content given as a text or as an object with "text" is searched. Block arrays fall through
    // to false.
    if (content.isString())
        return content.toString().contains(keys::scheduledResultMarker);
    if (content.isMap())
        return core::json::textOrEmpty(content.toMap().value(u"text"_s))
            .contains(keys::scheduledResultMarker);
    return false;
}

MessageType typeOf(const core::JsonObject &row)
{
    if (isTimelineEvent(row)) {
        const QString type = core::json::lowerTrimmed(row.value(u"type"_s));
        // The word may stand anywhere in the type. "thinking" is tested first and so wins if both
        // words occur.
        if (type.contains(u"thinking"_s))
            return MessageType::thinking;
        if (type.contains(u"compaction"_s))
            return MessageType::compaction;
        return MessageType::notify;
    }
    // Comes before the agent type and the explicit type, so a scheduled result becomes a notice
    // whatever else its row claims.
    if (containsScheduledResultEnvelope(row))
        return MessageType::notify;
    const QString agentType = core::json::lowerTrimmed(row.value(u"agentType"_s));
    if (agentType == u"assistant_thinking"_s)
        return MessageType::thinking;
    if (agentType == u"notify_summary"_s || agentType == u"tool_notify"_s ||
        agentType == u"scheduled_result"_s)
        return MessageType::notify;
    if (agentType == u"compaction_summary"_s)
        return MessageType::compaction;
    // An explicit type is next in line after the agent type. "kind" replaces it only when it is
    // absent or null; an unknown type leads on to the role.
    core::JsonValue typeValue = row.value(u"type"_s);
    if (core::json::isAbsent(typeValue))
        typeValue = row.value(u"kind"_s);
    if (const auto type = MessageType::fromValue(core::json::textForm(typeValue)))
        return *type;
    // The role is compared as written, in camel case, unlike the lower-cased agent type above.
    const auto role = core::json::textForm(row.value(u"role"_s));
    if (role == u"compactionSummary"_s)
        return MessageType::compaction;
    if (role == u"notifySummary"_s)
        return MessageType::notify;
    // Last hint before plain text: a single thinking block makes the row a thinking message, even
    // among text blocks.
    if (const core::JsonValue content = row.value(u"content"_s); content.isArray()) {
        for (const core::JsonValue block : content.toArray()) {
            if (block.isMap() && core::json::textForm(block.toMap().value(u"type"_s)) == u"thinking"_s)
                return MessageType::thinking;
        }
    }
    return MessageType::text;
}

// A recognised trigger in the row wins. Events without one count as an agent response, and other
// rows stay without a trigger.
std::optional<MessageTrigger> triggerOf(const core::JsonObject &row)
{
    if (const auto trigger = MessageTrigger::fromValue(core::json::textForm(row.value(u"trigger"_s))))
        return trigger;
    if (isTimelineEvent(row))
        return MessageTrigger::agentResponse;
    return std::nullopt;
}

std::optional<QString> rowKindOf(const core::JsonObject &row)
{
    const QString given = core::json::textOrEmpty(row.value(u"rowKind"_s)).trimmed();
    // Corrects a tool notice that has no row kind or is labelled as an ordinary assistant row.
    // Other given kinds pass unchanged below, so this test has to run first.
    if (isToolNotifyMessage(row) && (given.isEmpty() || given == keys::rowKindTranscriptAssistant))
        return keys::rowKindTranscriptToolCompleted;
    if (!given.isEmpty())
        return given;
    const QString type = core::json::lowerTrimmed(row.value(u"type"_s));
    if (isToolEvent(row, type)) {
        // Failed calls are filed like completed ones, since both end the call.
        // "tool.execution.started" is the start, and something like "tool.execution.output" counts
        // as progress.
        if (isTerminalToolType(type))
            return keys::rowKindTranscriptToolCompleted;
        if (type.endsWith(u".started"_s))
            return keys::rowKindActivityToolStarted;
        return keys::rowKindActivityToolProgress;
    }
    return std::nullopt;
}

std::optional<QString> durabilityOf(const core::JsonObject &row)
{
    // Placed before the given value on purpose of the rule: a tool notice is part of the
    // transcript even if its row says otherwise.
    if (isToolNotifyMessage(row))
        return keys::durabilityTranscript;
    if (auto given = core::json::optionalText(row.value(u"durability"_s)))
        return given;
    const QString type = core::json::lowerTrimmed(row.value(u"type"_s));
    // A finished tool call stays in the transcript; its start and progress events are only
    // activity.
    if (isToolEvent(row, type))
        return isTerminalToolType(type) ? keys::durabilityTranscript : keys::durabilityActivity;
    return std::nullopt;
}

std::optional<QString> toolNameOf(const core::JsonObject &row)
{
    // The row's own name wins for every row; the payloads are searched for events only.
    if (auto name = aliasText(row, u"toolName"_s, u"tool_name"_s))
        return name;
    if (isTimelineEvent(row)) {
        const EventParts e = eventParts(row);
        const core::JsonObject payloadTool = core::json::objectOrEmpty(e.payload.value(u"tool"_s));
        const core::JsonObject rawTool = core::json::objectOrEmpty(e.raw.value(u"tool"_s));
        // Names inside a tool object are tried before "tool" as a text, so both "tool": {"name":
        // "search"} and "tool": "search" give "search".
        const QString name = core::json::firstNonEmpty(
            {e.payload.value(u"toolName"_s), e.raw.value(u"toolName"_s), payloadTool.value(u"name"_s),
             rawTool.value(u"name"_s), e.payload.value(u"tool"_s), e.raw.value(u"tool"_s)});
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

// For a row that is not an event, ids inside a payload are ignored; for an event even a bare
// payload "id" can become the call id.
std::optional<QString> toolCallIdOf(const core::JsonObject &row)
{
    if (auto id = aliasText(row, u"toolCallId"_s, u"tool_call_id"_s))
        return id;
    if (isTimelineEvent(row)) {
        if (const QString id = callIdOf(eventParts(row)); !id.isEmpty())
            return id;
    }
    return std::nullopt;
}

// --- Content -----------------------------------------------------------------------------------

QList<ChatAttachmentPayloadDto> attachmentItemsOf(const core::JsonValue &attachments)
{
    QList<ChatAttachmentPayloadDto> items;
    // Anything but an array counts as no attachments, and entries that are not objects are
    // skipped, so this cannot fail a record.
    if (!attachments.isArray())
        return items;
    for (const core::JsonValue e : attachments.toArray())
        if (e.isMap())
            items.append(ChatAttachmentPayloadDto::fromJson(e.toMap()));
    return items;
}

// The items of both lists in order; one per locator, none with an empty locator.
QList<ChatAttachmentPayloadDto> mergeAttachmentItems(const QList<ChatAttachmentPayloadDto> &first,
                                                     const QList<ChatAttachmentPayloadDto> &second)
{
    QList<ChatAttachmentPayloadDto> out;
    QSet<QString> seen;
    for (const auto *list : {&first, &second}) {
        for (const ChatAttachmentPayloadDto &item : *list) {
            const QString locator = attachmentLocator(item);
            // Items are compared by locator only. With locators a, b in the first list and b, c in
            // the second, the result is a, b, c, and b is the first list's item.
            if (locator.isEmpty() || seen.contains(locator))
                continue;
            seen.insert(locator);
            out.append(item);
        }
    }
    return out;
}

// Combines the content value with the row's own attachments and metadata. Events return early with
// content built from their payloads, which cannot fail.
core::ParseResult<MessageContent> contentOf(const core::JsonObject &row, Strictness strictness)
{
    if (isTimelineEvent(row))
        return contentFromTimelineEvent(row);
    auto base = MessageContent::fromAny(row.value(u"content"_s), row);
    // Bad content metadata fails a lenient record as well, as the content reader knows no
    // strictness.
    if (!base)
        return base;
    const MessageContent &content = base.value();
    const QList<ChatAttachmentPayloadDto> rowItems = attachmentItemsOf(row.value(u"attachments"_s));
    QStringList rowLocators;
    for (const ChatAttachmentPayloadDto &item : rowItems)
        rowLocators.append(attachmentLocator(item));
    // The order of the locators depends on the strictness, content first when strict and row first
    // when lenient. The merged items below start with the content's in both cases.
    const QStringList locators = strictness == Strictness::strict ? content.attachments + rowLocators
                                                                  : rowLocators + content.attachments;
    core::JsonObject metadata = content.metadata;
    // Only a strict record mixes the row's metadata into the content. It goes in second, so the
    // row's value stands where both have the key.
    if (const core::JsonValue rowMetadata = row.value(u"metadata"_s);
        strictness == Strictness::strict && rowMetadata.isMap()) {
        const core::JsonObject extra = rowMetadata.toMap();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            metadata.insert(it.key(), it.value());
    }
    // Completes a tool notice after the metadata is merged, so that a value from either source is
    // kept and only missing keys are filled.
    if (isToolNotifyMessage(row)) {
        if (!metadata.contains(u"eventType"_s))
            metadata.insert(u"eventType"_s, u"tool.execution.completed"_s);
        if (const auto name = toolNameOf(row); name && !metadata.contains(u"toolName"_s))
            metadata.insert(u"toolName"_s, *name);
        if (const auto id = toolCallIdOf(row); id && !metadata.contains(u"toolCallId"_s))
            metadata.insert(u"toolCallId"_s, *id);
    }
    // Token usage, finish reason and model name keep the values the content reader found; the
    // merged metadata does not change them.
    return content.copyWith(metadata, dedupeAttachmentLocators(locators),
                            mergeAttachmentItems(content.attachmentItems, rowItems));
}

// --- Fields of the wrong kind ------------------------------------------------------------------

core::ParseResult<std::optional<QString>> textField(const core::JsonObject &row, const QString &key,
                                                    Strictness strictness)
{
    // The same field can fail a strict record but not a lenient one, which takes the text form or
    // leaves it empty.
    if (strictness == Strictness::strict)
        return core::json::strictText(row, key);
    return core::json::textForm(row.value(key));
}

core::ParseResult<std::optional<qint64>> integerField(const core::JsonObject &row, const QString &key,
                                                      Strictness strictness)
{
    if (strictness == Strictness::strict)
        return core::json::strictInteger(row, key);
    const core::JsonValue v = row.value(key);
    // A lenient record drops a value of another kind, including digits held in a text; integerText
    // below is the helper that accepts those.
    return v.isInteger() ? std::optional<qint64>(v.toInteger()) : std::nullopt;
}

// Works on the text form and gives nothing when that is not an integer, so counters read through
// it cannot fail a record of either strictness.
std::optional<qint64> integerText(const core::JsonValue &v)
{
    const auto text = core::json::textForm(v);
    return text ? core::json::parseIntegerText(*text) : std::nullopt;
}

std::optional<ChatDateTime> fromMilliseconds(qint64 ms)
{
    // Both limits are checked before the date is built; an integer outside them gives no date.
    if (ms > ChatDateTime::maxMillisecondsSinceEpoch || ms < -ChatDateTime::maxMillisecondsSinceEpoch)
        return std::nullopt;
    return ChatDateTime::fromMillisecondsSinceEpoch(ms, false);
}

// "createdAt", "updatedAt": strict takes an ISO 8601 text and fails on anything else; lenient
// also takes milliseconds since the epoch, and anything unreadable gives nothing.
core::ParseResult<std::optional<ChatDateTime>> recordDate(const core::JsonValue &v, const QString &key,
                                                          Strictness strictness)
{
    // A missing date is valid even in a strict record.
    if (core::json::isAbsent(v))
        return std::optional<ChatDateTime>();
    if (strictness == Strictness::strict) {
        if (!v.isString())
            return core::formatError(u"\""_s + key + u"\" is not a text"_s);
        const auto date = ChatDateTime::parse(v.toString());
        if (!date)
            return core::formatError(u"\""_s + key + u"\" is not a date"_s);
        return std::optional<ChatDateTime>(date);
    }
    // The number is taken as milliseconds. Numbers that are not integers fall to the next test and
    // give nothing.
    if (v.isInteger())
        return fromMilliseconds(v.toInteger());
    if (!v.isString())
        return std::optional<ChatDateTime>();
    const QString text = v.toString().trimmed();
    return text.isEmpty() ? std::nullopt : ChatDateTime::parse(text);
}

// "streamStartedAt": a number is milliseconds since the epoch in local time (beyond the date
// range fails a strict record); a text is an ISO 8601 date or decimal milliseconds; anything else
// gives nothing.
core::ParseResult<std::optional<ChatDateTime>> streamStart(const core::JsonValue &v, Strictness strictness)
{
    if (core::json::isAbsent(v))
        return std::optional<ChatDateTime>();
    if (v.isInteger() || v.isDouble()) {
        // Fractions are cut toward zero: 1500.9 becomes 1500.
        const double ms = v.isInteger() ? double(v.toInteger()) : std::trunc(v.toDouble());
        // Written as a negated "<=" so that NaN, for which every comparison is false, is also
        // refused. The check must come before the cast to qint64 below, which is undefined for a
        // double outside that type's range.
        if (!(std::abs(ms) <= double(ChatDateTime::maxMillisecondsSinceEpoch))) {
            if (strictness == Strictness::strict)
                return core::formatError(u"\"streamStartedAt\" is beyond the date range"_s);
            return std::optional<ChatDateTime>();
        }
        // An integer is passed on directly, not through the double, so no precision is lost.
        return fromMilliseconds(v.isInteger() ? v.toInteger() : qint64(ms));
    }
    const QString text = core::json::textOrEmpty(v).trimmed();
    if (text.isEmpty())
        return std::optional<ChatDateTime>();
    // A date is tried before digits. Text that is neither gives nothing, and so does a number in
    // text beyond the date range, even in a strict record.
    if (const auto date = ChatDateTime::parse(text))
        return std::optional<ChatDateTime>(date);
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok, 10);
    return ok ? fromMilliseconds(ms) : std::nullopt;
}

} // namespace

// Builds the message field by field and returns the first error in place of a partly filled
// message. Lenient records can fail too, because content and row metadata are checked the same way
// at both levels.
core::ParseResult<ChatMessage> MessageRecordReader::read(const core::JsonObject &row,
                                                         RecordStrictness strictness)
{
    const bool strict = strictness == Strictness::strict;
    const bool event = isTimelineEvent(row);
    ChatMessage m;
    m.id = messageIdOf(row, strictness);
    m.conversationId = conversationIdOf(row, strictness);
    // OSVARA_TRY returns from this function on an error and otherwise leaves the named result in
    // scope, so each name may be used once per block. It expands to several statements and needs
    // braces under an "if".
    OSVARA_TRY(userId, textField(row, u"userId"_s, strictness));
    m.userId = *userId;
    m.sender = senderOf(row);
    m.type = typeOf(row);
    OSVARA_TRY(channel, textField(row, u"channel"_s, strictness));
    m.channel = MessageChannel::fromValue(*channel);
    OSVARA_TRY(content, contentOf(row, strictness));
    m.content = *content;
    OSVARA_TRY(status, textField(row, u"status"_s, strictness));
    m.status = MessageStatus::fromValue(*status);
    // An event without a recognised status counts as delivered, as it reports something that has
    // already arrived; other rows keep an empty status.
    if (!m.status && event)
        m.status = MessageStatus::delivered;
    m.trigger = triggerOf(row);
    OSVARA_TRY(whatsappMessageId, textField(row, u"whatsappMessageId"_s, strictness));
    m.whatsappMessageId = *whatsappMessageId;
    const core::JsonValue metadata = row.value(u"metadata"_s);
    // An object goes through the typed reader, whose errors end the read at either strictness. Any
    // other kind of value fails only a strict record.
    if (metadata.isMap()) {
        OSVARA_TRY(parsed, MessageMetadata::fromJson(metadata.toMap()));
        m.metadata = *parsed;
    } else if (strict && !core::json::isAbsent(metadata)) {
        return core::formatError(u"\"metadata\" is not an object"_s);
    }
    core::JsonValue created = row.value(u"createdAt"_s);
    // Only a lenient record may borrow "timestamp", and only when "createdAt" is absent or null,
    // not when it is unreadable.
    if (!strict && core::json::isAbsent(created))
        created = row.value(u"timestamp"_s);
    OSVARA_TRY(createdAt, recordDate(created, u"createdAt"_s, strictness));
    m.createdAt = *createdAt;
    OSVARA_TRY(updatedAt, recordDate(row.value(u"updatedAt"_s), u"updatedAt"_s, strictness));
    m.updatedAt = *updatedAt;
    // Unknown phase or feedback words leave the field empty instead of failing the record, and the
    // plain ids that follow take whatever text form they have.
    m.phase = normalizePhase(row.value(u"phase"_s));
    m.feedback = normalizeFeedback(row.value(u"feedback"_s));
    m.clientMessageId = core::json::textForm(row.value(u"clientMessageId"_s));
    m.agentMessageId = core::json::textForm(row.value(u"agentMessageId"_s));
    m.responseId = core::json::textForm(row.value(u"responseId"_s));
    m.agentStreamId = core::json::textForm(row.value(u"agentStreamId"_s));
    m.agentStreamPartId = core::json::textForm(row.value(u"agentStreamPartId"_s));
    m.agentRuntimeEpoch = core::json::textForm(row.value(u"agentRuntimeEpoch"_s));
    m.agentType = core::json::textForm(row.value(u"agentType"_s));
    m.streamRevision = integerText(row.value(u"streamRevision"_s));
    // A lenient record leaves the insertion order unset even if the row carries one.
    if (strict)
        m.streamInsertionOrder = integerText(row.value(u"streamInsertionOrder"_s));
    m.agentEventSeq = integerText(row.value(u"agentEventSeq"_s));
    OSVARA_TRY(streamStartedAt, streamStart(row.value(u"streamStartedAt"_s), strictness));
    m.streamStartedAt = *streamStartedAt;
    // These four share their rules with the content above, so the tool name and call id filled
    // into a notice's metadata agree with the message fields.
    m.toolCallId = toolCallIdOf(row);
    m.toolName = toolNameOf(row);
    m.rowKind = rowKindOf(row);
    m.durability = durabilityOf(row);
    // Looks at the raw status word, so "streaming" counts even if MessageStatus does not recognise
    // it.
    m.isStreaming = row.value(u"isStreaming"_s).isTrue() ||
                    core::json::lowerTrimmed(row.value(u"status"_s)) == u"streaming"_s;
    OSVARA_TRY(version, integerField(row, u"__v"_s, strictness));
    m.documentVersion = *version;
    // Error details that are not an object are ignored, also in a strict record.
    if (const core::JsonValue details = row.value(u"errorDetails"_s); details.isMap())
        m.errorDetails = ChatMessageErrorDetails::fromJson(details.toMap());
    // The short texts that most rows of a conversation repeat are held once.
    TextPool &pool = TextPool::rows();
    // Runs after all eight fields are set, because a value assigned later would bypass the pool.
    for (OptionalText *text : {&m.conversationId, &m.userId, &m.phase, &m.agentRuntimeEpoch, &m.agentType,
                               &m.toolName, &m.rowKind, &m.durability})
        *text = pool.shared(*text);
    return m;
}

// Brings realtime data to the flat row shape that read expects. Gives nothing when the data is not
// an object, directly or as the first entry of an array.
std::optional<core::JsonObject> MessageRecordReader::unwrapRealtimeEnvelope(const core::JsonValue &data)
{
    core::JsonValue value = data;
    // Only the first entry of an array is used. An empty array is left as it is and refused by the
    // next test.
    if (value.isArray() && !value.toArray().isEmpty())
        value = value.toArray().at(0);
    if (!value.isMap())
        return std::nullopt;
    const core::JsonObject envelope = value.toMap();
    const core::JsonValue inner = envelope.value(u"payload"_s);
    // Without an inner object the data is already a flat row and is returned unchanged.
    if (!inner.isMap())
        return envelope;
    core::JsonObject flat = inner.toMap();
    // The routing fields the envelope carries for the message; everything else is the inner map's.
    static const QStringList routed{u"id"_s,
                                    u"conversationId"_s,
                                    u"createdAt"_s,
                                    u"timestamp"_s,
                                    u"kind"_s,
                                    u"type"_s,
                                    u"sender"_s,
                                    u"role"_s,
                                    u"agentType"_s,
                                    u"clientMessageId"_s,
                                    u"agentMessageId"_s,
                                    u"responseId"_s,
                                    u"agentStreamId"_s,
                                    u"agentStreamPartId"_s,
                                    u"streamRevision"_s,
                                    u"streamStartedAt"_s,
                                    u"rowKind"_s,
                                    u"durability"_s,
                                    u"phase"_s,
                                    u"agentRuntimeEpoch"_s,
                                    u"agentEventSeq"_s,
                                    u"metadata"_s};
    // Envelope fields only fill gaps, and a key the inner map holds counts as present even with a
    // null value. An envelope with id "e1", type "text" and a payload of id "m1" gives a row with
    // id "m1" and type "text".
    for (const QString &key : routed)
        if (!flat.contains(key) && envelope.contains(key))
            flat.insert(key, envelope.value(key));
    return flat;
}

} // namespace osvara::chat
