/*
 * Builds a folder from the backend's JSON and makes renamed copies of it. Both dates pass through
 * one helper, and the first that does not parse ends the read with an error naming its key.
 */
#include "feature/chat/model/conversation_folder.h"

#include "core/json/json_read.h"
#include "feature/chat/model/preview_text.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
core::ParseResult<std::optional<ChatDateTime>> date(const core::JsonObject &json, const QString &key)
{
    const core::JsonValue v = json.value(key);
    if (core::json::isAbsent(v))
        return std::optional<ChatDateTime>();
    // An absent date has already left as a success holding none, so only a value that is present
    // but unreadable is an error.
    const auto parsed = ChatDateTime::parse(core::json::textOrEmpty(v));
    if (!parsed)
        return core::formatError(u"\""_s + key + u"\" is not a date"_s);
    return std::optional<ChatDateTime>(parsed);
}
} // namespace

core::ParseResult<ConversationFolder> ConversationFolder::fromJson(const core::JsonObject &json)
{
    ConversationFolder f;
    core::JsonValue id = json.value(u"id"_s);
    // "_id" is looked at only when "id" is absent.
    if (core::json::isAbsent(id))
        id = json.value(u"_id"_s);
    f.id = core::json::textForm(id);
    f.name = extractPreviewText(json.value(u"name"_s));
    const auto createdAt = date(json, u"createdAt"_s);
    if (!createdAt)
        return core::unexpected(createdAt.error());
    const auto updatedAt = date(json, u"updatedAt"_s);
    if (!updatedAt)
        return core::unexpected(updatedAt.error());
    f.createdAt = *createdAt;
    f.updatedAt = *updatedAt;
    return f;
}

// Replaces the name outright: passing none clears it, whereas Conversation::copyWith keeps a field
// whose replacement is absent.
ConversationFolder ConversationFolder::copyWith(const std::optional<QString> &newName) const
{
    ConversationFolder next = *this;
    next.name = newName;
    return next;
}

} // namespace osvara::chat
