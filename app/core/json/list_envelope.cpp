/*
 * Reads and writes the part of a list reply that does not depend on the item type. Reading checks
 * the fields in turn and stops at the first failure, while each item goes to the caller's
 * callback, which keeps what it builds.
 */
#include "core/json/list_envelope.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

ParseResult<ListEnvelopeHead>
ListEnvelopeHead::read(const JsonObject &json, const QString &itemNoun,
                       const std::function<std::optional<QString>(const JsonObject &item)> &readItem)
{
    ListEnvelopeHead head;
    const auto statusCode = json::strictInteger(json, u"statusCode"_s);
    if (!statusCode)
        return core::unexpected(statusCode.error());
    head.statusCode = *statusCode;
    const auto message = json::strictText(json, u"message"_s);
    if (!message)
        return core::unexpected(message.error());
    head.message = *message;
    const JsonValue data = json.value(u"data"_s);
    if (!json::isAbsent(data)) {
        if (!data.isArray())
            return formatError(u"\"data\" is not a list"_s);
        qsizetype index = 0;
        for (const JsonValue item : data.toArray()) {
            // The index counts from zero, so with the noun "page" a refused second item is
            // reported as "page 1: " plus the reason.
            const QString name = itemNoun + u' ' + QString::number(index);
            if (!item.isMap())
                return formatError(name + u" is not an object"_s);
            if (const auto refusal = readItem(item.toMap()))
                return formatError(name + u": "_s + *refusal);
            ++index;
        }
    }
    // Taken without a type check; a missing key gives an undefined value, which toJson writes as
    // null.
    head.error = json.value(u"error"_s);
    return head;
}

JsonObject ListEnvelopeHead::toJson(JsonArray data) const
{
    // Insertion order is the order of the keys in the output.
    JsonObject out;
    out.insert(u"statusCode"_s, statusCode ? JsonValue(*statusCode) : JsonValue(nullptr));
    out.insert(u"message"_s, message ? JsonValue(*message) : JsonValue(nullptr));
    out.insert(u"data"_s, std::move(data));
    out.insert(u"error"_s, error.isUndefined() ? JsonValue(nullptr) : error);
    return out;
}

} // namespace osvara::core
