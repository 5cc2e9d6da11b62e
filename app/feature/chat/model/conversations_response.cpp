#include "feature/chat/model/conversations_response.h"

#include "feature/chat/model/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ParseResult<ConversationsResponse> ConversationsResponse::fromJson(const JsonObject &json)
{
    ConversationsResponse r;
    const auto statusCode = json::strictInteger(json, u"statusCode"_s);
    if (!statusCode)
        return core::unexpected(statusCode.error());
    r.statusCode = *statusCode;
    const auto message = json::strictText(json, u"message"_s);
    if (!message)
        return core::unexpected(message.error());
    r.message = *message;
    const JsonValue data = json.value(u"data"_s);
    if (!json::isAbsent(data)) {
        if (!data.isArray())
            return formatError(u"\"data\" is not a list"_s);
        qsizetype index = 0;
        for (const JsonValue &entry : data.toArray()) {
            if (!entry.isMap())
                return formatError(u"entry "_s + QString::number(index) + u" is not an object"_s);
            auto parsed = Conversation::fromJson(entry.toMap());
            if (!parsed)
                return formatError(u"entry "_s + QString::number(index) + u": "_s + parsed.error().message);
            r.data.append(std::move(parsed).value());
            ++index;
        }
    }
    r.error = json.value(u"error"_s);
    return r;
}

JsonObject ConversationsResponse::toJson() const
{
    JsonObject out;
    out.insert(u"statusCode"_s, statusCode ? JsonValue(*statusCode) : JsonValue(nullptr));
    out.insert(u"message"_s, message ? JsonValue(*message) : JsonValue(nullptr));
    JsonArray entries;
    for (const Conversation &c : data)
        entries.append(c.toJson());
    out.insert(u"data"_s, entries);
    out.insert(u"error"_s, error.isUndefined() ? JsonValue(nullptr) : error);
    return out;
}

} // namespace osvara::chat
