#include "feature/chat/model/messages_response.h"

#include "feature/chat/model/json_read.h"
#include "feature/chat/model/message_record_reader.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ParseResult<MessagesResponse> MessagesResponse::fromJson(const JsonObject &json)
{
    MessagesResponse r;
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
        const JsonArray rows = data.toArray();
        r.data.reserve(rows.size());
        qsizetype index = 0;
        for (const JsonValue &row : rows) {
            if (!row.isMap())
                return formatError(u"row "_s + QString::number(index) + u" is not an object"_s);
            auto parsed = MessageRecordReader::read(row.toMap(), RecordStrictness::strict);
            if (!parsed)
                return formatError(u"row "_s + QString::number(index) + u": "_s + parsed.error().message);
            r.data.append(std::move(parsed).value());
            ++index;
        }
    }
    r.error = json.value(u"error"_s);
    return r;
}

JsonObject MessagesResponse::toJson() const
{
    JsonObject out;
    out.insert(u"statusCode"_s, statusCode ? JsonValue(*statusCode) : JsonValue(nullptr));
    out.insert(u"message"_s, message ? JsonValue(*message) : JsonValue(nullptr));
    JsonArray rows;
    for (const ChatMessage &m : data)
        rows.append(m.toJson());
    out.insert(u"data"_s, rows);
    out.insert(u"error"_s, error.isUndefined() ? JsonValue(nullptr) : error);
    return out;
}

} // namespace osvara::chat
