/*
 * Reads a conversation from the differing key spellings the server may use, writes it back under
 * one fixed spelling, and makes changed copies. fromJson goes field by field: names and previews
 * are extracted leniently, while the checked fields stop the reading at the first error, so a
 * caller gets either a whole conversation or an error. toJson writes null for absent fields.
 */
#include "feature/chat/model/conversation.h"

#include "core/json/json_read.h"
#include "feature/chat/model/preview_text.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// The value of the first key that is present and not null.
core::JsonValue firstPresent(const core::JsonObject &json, std::initializer_list<QString> keys)
{
    // The order of the keys is their priority: with a null "id" and a filled "_id", the second one
    // is returned. When no key has a value, the result is a default JsonValue, which callers pass
    // on or test with isAbsent.
    for (const QString &key : keys) {
        core::JsonValue v = json.value(key);
        if (!core::json::isAbsent(v))
            return v;
    }
    return core::JsonValue();
}

// There are three outcomes: an absent value succeeds with an empty optional, a readable date
// succeeds with the date, and anything else is an error naming the key. With textRequired a value
// that isn't a string is refused before parsing; without it, the value's text form is tried.
core::ParseResult<std::optional<ChatDateTime>> dateFrom(const core::JsonValue &v, const QString &key,
                                                        bool textRequired)
{
    if (core::json::isAbsent(v))
        return std::optional<ChatDateTime>();
    if (textRequired && !v.isString())
        return core::formatError(u"\""_s + key + u"\" is not a text"_s);
    const auto date = ChatDateTime::parse(core::json::textOrEmpty(v));
    if (!date)
        return core::formatError(u"\""_s + key + u"\" is not a date"_s);
    return std::optional<ChatDateTime>(date);
}

// Dates and channels need their own conversion to JSON; the other field types go into a JsonValue
// as they are.
template <typename T> core::JsonValue conversationFieldOrNull(const std::optional<T> &v)
{
    if (!v)
        return core::JsonValue(nullptr);
    if constexpr (std::is_same_v<T, ChatDateTime>)
        return core::JsonValue(v->toIso8601());
    else if constexpr (std::is_same_v<T, MessageChannel>)
        return core::JsonValue(v->jsonValue());
    else
        return core::JsonValue(*v);
}

} // namespace

// NOLINTBEGIN(bugprone-macro-parentheses): var names the variable it declares
#define OSVARA_TRY(var, expr)                                                                                \
    auto var = (expr);                                                                                       \
    if (!var)                                                                                                \
        return core::unexpected(var.error());
// NOLINTEND(bugprone-macro-parentheses)

core::ParseResult<Conversation> Conversation::fromJson(const core::JsonObject &json)
{
    Conversation c;
    c.id = core::json::textForm(firstPresent(json, {u"id"_s, u"_id"_s}));
    c.folderId = core::json::textForm(json.value(u"folderId"_s));
    c.journeyGoalId = core::json::textForm(json.value(u"journeyGoalId"_s));
    c.conversationName =
        extractPreviewText(firstPresent(json, {u"conversationName"_s, u"name"_s, u"title"_s}));
    c.firstMessage =
        extractPreviewText(firstPresent(json, {u"firstUserMessage"_s, u"firstMessage"_s, u"preview"_s,
                                               u"conversationPreview"_s, u"summary"_s}));
    // OSVARA_TRY declares the named variable and returns from fromJson when it holds an error, so
    // the dereference on the next line is reached only on success. It expands to several
    // statements and can't serve as the body of an unbraced if.
    OSVARA_TRY(userId, core::json::strictText(json, u"userId"_s));
    c.userId = *userId;
    c.lastMessage = extractPreviewText(
        firstPresent(json, {u"lastMessage"_s, u"lastMessageText"_s, u"latestMessage"_s, u"recentMessage"_s}));
    const core::JsonValue channel = firstPresent(json, {u"channelType"_s, u"channel"_s});
    // A conversation without any channel counts as a websocket one. A value of another kind than
    // text is an error, not a reason for the default.
    if (core::json::isAbsent(channel)) {
        c.channel = MessageChannel::websocket;
    } else {
        if (!channel.isString())
            return core::formatError(u"\"channel\" is not a text"_s);
        c.channel = MessageChannel::fromValue(channel.toString());
    }
    OSVARA_TRY(status, core::json::strictText(json, u"status"_s));
    c.status = *status;
    OSVARA_TRY(messageCount, core::json::strictInteger(json, u"messageCount"_s));
    c.messageCount = *messageCount;
    // "lastMessageAt" wins when both keys have a value, yet an error names "lastActivityAt"
    // whichever key was read. Unlike the two dates below, this one needn't be a string.
    OSVARA_TRY(lastActivityAt, dateFrom(firstPresent(json, {u"lastMessageAt"_s, u"lastActivityAt"_s}),
                                        u"lastActivityAt"_s, false));
    c.lastActivityAt = *lastActivityAt;
    OSVARA_TRY(createdAt, dateFrom(json.value(u"createdAt"_s), u"createdAt"_s, true));
    c.createdAt = *createdAt;
    OSVARA_TRY(updatedAt, dateFrom(json.value(u"updatedAt"_s), u"updatedAt"_s, true));
    c.updatedAt = *updatedAt;
    OSVARA_TRY(version, core::json::strictInteger(json, u"__v"_s));
    c.documentVersion = *version;
    return c;
}

core::JsonObject Conversation::toJson() const
{
    core::JsonObject out;
    // The keys written here are among those fromJson accepts, with "_id" standing for the id.
    out.insert(u"_id"_s, conversationFieldOrNull(id));
    out.insert(u"folderId"_s, conversationFieldOrNull(folderId));
    out.insert(u"conversationName"_s, conversationFieldOrNull(conversationName));
    out.insert(u"firstMessage"_s, conversationFieldOrNull(firstMessage));
    out.insert(u"userId"_s, conversationFieldOrNull(userId));
    out.insert(u"lastMessage"_s, conversationFieldOrNull(lastMessage));
    out.insert(u"channel"_s, conversationFieldOrNull(channel));
    out.insert(u"status"_s, conversationFieldOrNull(status));
    out.insert(u"messageCount"_s, conversationFieldOrNull(messageCount));
    out.insert(u"lastActivityAt"_s, conversationFieldOrNull(lastActivityAt));
    out.insert(u"createdAt"_s, conversationFieldOrNull(createdAt));
    out.insert(u"updatedAt"_s, conversationFieldOrNull(updatedAt));
    out.insert(u"__v"_s, conversationFieldOrNull(documentVersion));
    return out;
}

Conversation Conversation::copyWith(const Changes &c) const
{
    Conversation next = *this;
    if (c.id)
        next.id = c.id;
    if (c.folderId)
        next.folderId = c.folderId;
    // An absent folderId means "keep", so emptying the folder needs its own flag. It is tested
    // after the replacement, so clearing wins when both are given.
    if (c.clearFolderId)
        next.folderId.reset();
    if (c.conversationName)
        next.conversationName = c.conversationName;
    if (c.firstMessage)
        next.firstMessage = c.firstMessage;
    if (c.lastMessage)
        next.lastMessage = c.lastMessage;
    if (c.channel)
        next.channel = c.channel;
    if (c.lastActivityAt)
        next.lastActivityAt = c.lastActivityAt;
    if (c.updatedAt)
        next.updatedAt = c.updatedAt;
    return next;
}

} // namespace osvara::chat
