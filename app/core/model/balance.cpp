/*
 * Turns a balance record from JSON into a struct and back. Reading goes field by field and stops
 * at the first strict reader that fails, handing its message to the caller unchanged.
 */
#include "core/model/balance.h"

#include "core/model/json_fields.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

Expected<Balance, QString> Balance::fromJson(const QJsonObject &json)
{
    Balance b;
    // A null "_id" counts as missing, so {"_id": null, "id": "a"} gives "a". An "_id" of the wrong
    // kind fails even beside a good "id".
    auto id = json::has(json, u"_id"_s) ? json::text(json, u"_id"_s) : json::text(json, u"id"_s);
    if (!id)
        return unexpected(id.error());
    b.id = *id;
    auto userId = json::text(json, u"userId"_s);
    if (!userId)
        return unexpected(userId.error());
    b.userId = *userId;
    // Amounts are read leniently: the text "12.50" gives 12.5, and an absent or unreadable value
    // gives 0 with no failure.
    b.available = json::decimal(json, u"available"_s);
    b.locked = json::decimal(json, u"locked"_s);
    auto currency = json::text(json, u"currency"_s);
    if (!currency)
        return unexpected(currency.error());
    b.currency = *currency;
    auto createdAt = json::date(json, u"createdAt"_s);
    if (!createdAt)
        return unexpected(createdAt.error());
    b.createdAt = *createdAt;
    auto updatedAt = json::date(json, u"updatedAt"_s);
    if (!updatedAt)
        return unexpected(updatedAt.error());
    b.updatedAt = *updatedAt;
    auto v = json::integer(json, u"__v"_s);
    if (!v)
        return unexpected(v.error());
    b.documentVersion = *v;
    return b;
}

QJsonObject Balance::toJson() const
{
    // The identifier goes out under "id" even when it was read from "_id".
    return QJsonObject{{u"id"_s, json::textValue(id)},
                       {u"userId"_s, json::textValue(userId)},
                       {u"available"_s, available},
                       {u"locked"_s, locked},
                       {u"currency"_s, json::textValue(currency)},
                       {u"createdAt"_s, json::dateValue(createdAt)},
                       {u"updatedAt"_s, json::dateValue(updatedAt)},
                       {u"__v"_s, json::integerValue(documentVersion)}};
}

} // namespace osvara::core
