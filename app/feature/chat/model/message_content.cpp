#include "feature/chat/model/message_content.h"

#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

bool shouldInsertSpaceBetween(QChar previous, QChar next)
{
    static const QString noSpaceAfter = u"([{/'\"\u201C\u2018-"_s;
    static const QString noSpaceBefore = u".,!?;:)]}/'\"\u201D\u2019%"_s;
    return !noSpaceAfter.contains(previous) && !noSpaceBefore.contains(next);
}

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

QString MessageContent::extractTextFromBlocks(const JsonArray &blocks)
{
    QString buffer;
    for (const JsonValue &block : blocks) {
        if (!block.isMap())
            continue;
        const JsonObject object = block.toMap();
        const QString type = json::textOrEmpty(object.value(u"type"_s));
        if (type == u"text"_s) {
            if (const auto text = json::trimmedText(object.value(u"text"_s)))
                appendBlockText(buffer, *text);
        } else if (type == u"thinking"_s) {
            if (const auto text = json::trimmedText(object.value(u"thinking"_s)))
                appendBlockText(buffer, *text);
        }
    }
    return buffer.trimmed();
}

ParseResult<MessageContent> MessageContent::fromAny(const JsonValue &content, const JsonObject &row)
{
    if (content.isMap())
        return fromJson(content.toMap());
    MessageContent result;
    if (content.isArray()) {
        result.text = extractTextFromBlocks(content.toArray());
    } else if (content.isString()) {
        result.text = content.toString();
    } else {
        auto text = json::textForm(row.value(u"text"_s));
        if (!text)
            text = json::textForm(row.value(u"message"_s));
        if (!text)
            text = json::textForm(row.value(u"summary"_s));
        result.text = text.value_or(QString());
    }
    return result;
}

ParseResult<MessageContent> MessageContent::fromJson(const JsonObject &json)
{
    MessageContent result;
    // The backend sends the records under "attachments"; what toJson writes keeps them under
    // "attachmentItems" (with the locators under "attachments"), and reads back the same.
    const JsonValue written = json.value(u"attachmentItems"_s);
    const JsonValue attachments = written.isArray() ? written : json.value(u"attachments"_s);
    if (attachments.isArray()) {
        for (const JsonValue &e : attachments.toArray())
            if (e.isMap())
                result.attachmentItems.append(ChatAttachmentPayloadDto::fromJson(e.toMap()));
    }
    result.text = json::textOrEmpty(json.value(u"text"_s));
    QStringList locators;
    for (const ChatAttachmentPayloadDto &item : result.attachmentItems) {
        const QString locator = attachmentLocator(item);
        if (!json::isBlank(locator))
            locators.append(locator);
    }
    result.attachments = dedupeAttachmentLocators(locators);
    const JsonValue metadata = json.value(u"metadata"_s);
    if (!json::isAbsent(metadata)) {
        if (!metadata.isMap())
            return formatError(u"content \"metadata\" is not an object"_s);
        result.metadata = metadata.toMap();
        const JsonValue usage = result.metadata.value(u"tokenUsage"_s);
        if (!json::isAbsent(usage)) {
            if (!usage.isMap())
                return formatError(u"\"tokenUsage\" is not an object"_s);
            auto parsed = TokenUsage::fromJson(usage.toMap());
            if (!parsed)
                return core::unexpected(parsed.error());
            result.tokenUsage = *parsed;
        }
        result.finishReason = json::textForm(result.metadata.value(u"finish_reason"_s));
        result.modelName = json::textForm(result.metadata.value(u"model_name"_s));
    }
    return result;
}

JsonObject MessageContent::toJson() const
{
    JsonObject out;
    out.insert(u"text"_s, text);
    JsonArray locators;
    for (const QString &l : attachments)
        locators.append(l);
    out.insert(u"attachments"_s, locators);
    JsonArray items;
    for (const ChatAttachmentPayloadDto &item : attachmentItems)
        items.append(item.toJson());
    out.insert(u"attachmentItems"_s, items);
    out.insert(u"metadata"_s, metadata);
    out.insert(u"tokenUsage"_s, tokenUsage ? JsonValue(tokenUsage->toJson()) : JsonValue(nullptr));
    out.insert(u"finishReason"_s, finishReason ? JsonValue(*finishReason) : JsonValue(nullptr));
    out.insert(u"modelName"_s, modelName ? JsonValue(*modelName) : JsonValue(nullptr));
    return out;
}

MessageContent
MessageContent::copyWith(const JsonObject &newMetadata, const std::optional<QStringList> &newAttachments,
                         const std::optional<QList<ChatAttachmentPayloadDto>> &newAttachmentItems) const
{
    MessageContent next = *this;
    next.metadata = newMetadata;
    if (newAttachments)
        next.attachments = *newAttachments;
    if (newAttachmentItems)
        next.attachmentItems = *newAttachmentItems;
    return next;
}

} // namespace osvara::chat
