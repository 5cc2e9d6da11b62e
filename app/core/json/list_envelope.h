#pragma once
// ListEnvelope: the reply of a list request: a status code, a message, the records under "data"
// and the error as it came. The conversation list and a history page share it.
#include "core/json/json_value.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {

struct ListEnvelopeHead {
    std::optional<qint64> statusCode{};
    std::optional<QString> message{};
    JsonValue error{}; // as it came (undefined when absent)

    // Fails when "statusCode" is not an integer, "message" not a text, "data" not a list of
    // objects, or readItem refuses an item (its text says why); the failure names the item by
    // itemNoun and index. An absent or null "data" reads no items.
    static ParseResult<ListEnvelopeHead>
    read(const JsonObject &json, const QString &itemNoun,
         const std::function<std::optional<QString>(const JsonObject &item)> &readItem);
    // The reply's form with the given items: every key, null for an absent value.
    JsonObject toJson(JsonArray data) const;

    bool operator==(const ListEnvelopeHead &) const = default;
};

template <typename Item> struct ListEnvelope {
    std::optional<qint64> statusCode{};
    std::optional<QString> message{};
    QList<Item> data{}; // empty when the reply has no list
    JsonValue error{};  // as it came (undefined when absent)

    using ItemReader = std::function<ParseResult<Item>(const JsonObject &)>;

    // As ListEnvelopeHead::read; one item that fails fails the whole reply.
    static ParseResult<ListEnvelope> read(const JsonObject &json, const QString &itemNoun,
                                          const ItemReader &readItem)
    {
        ListEnvelope envelope;
        const auto head =
            ListEnvelopeHead::read(json, itemNoun, [&](const JsonObject &item) -> std::optional<QString> {
                auto parsed = readItem(item);
                if (!parsed)
                    return parsed.error().message;
                envelope.data.append(std::move(parsed).value());
                return std::nullopt;
            });
        if (!head)
            return core::unexpected(head.error());
        envelope.statusCode = head->statusCode;
        envelope.message = head->message;
        envelope.error = head->error;
        return envelope;
    }

    JsonObject toJson() const
    {
        JsonArray items;
        for (const Item &item : data)
            items.append(item.toJson());
        // QCborArray has no move constructor in this Qt; the copy only shares its data.
        return ListEnvelopeHead{statusCode, message, error}.toJson(items);
    }

    bool operator==(const ListEnvelope &) const = default;
};

} // namespace osvara::core
