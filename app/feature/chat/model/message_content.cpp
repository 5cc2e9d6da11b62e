/*
 * Turns the content value of a chat row into a MessageContent and back into JSON. fromAny is the
 * entry for a value of unknown kind: it hands an object to fromJson, gathers a block array through
 * extractTextFromBlocks, and otherwise takes plain text from the value or its row. fromJson
 * derives the attachment locators from the attachment records and lifts token usage, finish reason
 * and model name out of the metadata. toJson writes a flat form that still carries the whole
 * metadata, and copyWith returns a changed copy.
 */
#include "feature/chat/model/message_content.h"

#include "core/json/json_read.h"
#include "feature/chat/model/attachment_locator.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Judges only the two characters that would touch: no space after an opening bracket, slash, quote
// or hyphen, and none before closing punctuation. "Hello" and "world" meet as 'o' and 'w' and get
// a space; before ", world" the comma prevents it.
bool shouldInsertSpaceBetween(QChar previous, QChar next)
{
    static const QString noSpaceAfter = u"([{/'\"\u201C\u2018-"_s;
    static const QString noSpaceBefore = u".,!?;:)]}/'\"\u201D\u2019%"_s;
    return !noSpaceAfter.contains(previous) && !noSpaceBefore.contains(next);
}

// Only trimmed, non-empty pieces reach the buffer, so whitespace at the edges of a block is
// dropped and the joint depends on the touching characters alone.
void appendBlockText(QString &buffer, const QString &piece)
{
    const QString trimmed = piece.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!buffer.isEmpty()) {
        const QChar last = buffer.back();
        const QChar first = trimmed.front();
        if (!last.isSpace() && !first.isSpace() && shouldInsertSpaceBetween(last, first))
            buffer.append(u' ');
    }
    buffer.append(trimmed);
}

} // namespace

// Joins in array order and skips entries that are not objects and blocks of other types. The texts
// "Hello", ", world", "(", "ok" and ")" become "Hello, world (ok)".
QString MessageContent::extractTextFromBlocks(const core::JsonArray &blocks)
{
    QString buffer;
    for (const core::JsonValue block : blocks) {
        if (!block.isMap())
            continue;
        const core::JsonObject object = block.toMap();
        const QString type = core::json::textOrEmpty(object.value(u"type"_s));
        if (type == u"text"_s) {
            if (const auto text = core::json::trimmedText(object.value(u"text"_s)))
                appendBlockText(buffer, *text);
        } else if (type == u"thinking"_s) {
            if (const auto text = core::json::trimmedText(object.value(u"thinking"_s)))
                appendBlockText(buffer, *text);
        }
    }
    return buffer.trimmed();
}

core::ParseResult<MessageContent> MessageContent::fromAny(const core::JsonValue &content,
                                                          const core::JsonObject &row)
{
    if (content.isMap())
        return fromJson(content.toMap());
    MessageContent result;
    if (content.isArray()) {
        // A block array settles the text even when no block yields any; the row's own text fields
        // are not consulted then.
        result.text = extractTextFromBlocks(content.toArray());
    } else if (content.isString()) {
        result.text = content.toString();
    } else {
        auto text = core::json::textForm(row.value(u"text"_s));
        if (!text)
            text = core::json::textForm(row.value(u"message"_s));
        if (!text)
            text = core::json::textForm(row.value(u"summary"_s));
        result.text = text.value_or(QString());
    }
    return result;
}

core::ParseResult<MessageContent> MessageContent::fromJson(const core::JsonObject &json)
{
    MessageContent result;
    // The backend sends the records under "attachments"; what toJson writes keeps them under
    // "attachmentItems" (with the locators under "attachments"), and reads back the same.
    const core::JsonValue written = json.value(u"attachmentItems"_s);
    // An "attachmentItems" array wins even when it is empty; "attachments" is used only when the
    // other key holds no array.
    const core::JsonValue attachments = written.isArray() ? written : json.value(u"attachments"_s);
    if (attachments.isArray()) {
        for (const core::JsonValue e : attachments.toArray())
            if (e.isMap())
                result.attachmentItems.append(ChatAttachmentPayloadDto::fromJson(e.toMap()));
    }
    result.text = core::json::textOrEmpty(json.value(u"text"_s));
    QStringList locators;
    for (const ChatAttachmentPayloadDto &item : result.attachmentItems) {
        const QString locator = attachmentLocator(item);
        if (!core::json::isBlank(locator))
            locators.append(locator);
    }
    // The locators come from the records just read, so locator strings stored in the JSON have no
    // influence here.
    result.attachments = dedupeAttachmentLocators(locators);
    const core::JsonValue metadata = json.value(u"metadata"_s);
    if (!core::json::isAbsent(metadata)) {
        if (!metadata.isMap())
            return core::formatError(u"content \"metadata\" is not an object"_s);
        result.metadata = metadata.toMap();
        const core::JsonValue usage = result.metadata.value(u"tokenUsage"_s);
        if (!core::json::isAbsent(usage)) {
            if (!usage.isMap())
                return core::formatError(u"\"tokenUsage\" is not an object"_s);
            auto parsed = TokenUsage::fromJson(usage.toMap());
            if (!parsed)
                return core::unexpected(parsed.error());
            result.tokenUsage = *parsed;
        }
        // These two are read only when "metadata" is present, and their entries also stay in the
        // metadata map.
        result.finishReason = core::json::textForm(result.metadata.value(u"finish_reason"_s));
        result.modelName = core::json::textForm(result.metadata.value(u"model_name"_s));
    }
    return result;
}

core::JsonObject MessageContent::toJson() const
{
    core::JsonObject out;
    out.insert(u"text"_s, text);
    core::JsonArray locators;
    for (const QString &l : attachments)
        locators.append(l);
    out.insert(u"attachments"_s, locators);
    core::JsonArray items;
    for (const ChatAttachmentPayloadDto &item : attachmentItems)
        items.append(item.toJson());
    out.insert(u"attachmentItems"_s, items);
    out.insert(u"metadata"_s, metadata);
    // fromJson looks for these last three values inside "metadata" only, so they survive a round
    // trip through the metadata entries, not through these keys.
    out.insert(u"tokenUsage"_s,
               tokenUsage ? core::JsonValue(tokenUsage->toJson()) : core::JsonValue(nullptr));
    out.insert(u"finishReason"_s, finishReason ? core::JsonValue(*finishReason) : core::JsonValue(nullptr));
    out.insert(u"modelName"_s, modelName ? core::JsonValue(*modelName) : core::JsonValue(nullptr));
    return out;
}

MessageContent
MessageContent::copyWith(const core::JsonObject &newMetadata,
                         const std::optional<QStringList> &newAttachments,
                         const std::optional<QList<ChatAttachmentPayloadDto>> &newAttachmentItems) const
{
    // Token usage, finish reason and model name are copied as they are; they are not read again
    // from the new metadata.
    MessageContent next = *this;
    next.metadata = newMetadata;
    if (newAttachments)
        next.attachments = *newAttachments;
    if (newAttachmentItems)
        next.attachmentItems = *newAttachmentItems;
    return next;
}

} // namespace osvara::chat
