/*
 * Searches a JSON value depth first for its first non-blank string and returns it trimmed. The
 * public function starts the recursion at depth 0, and each step into an object or array adds one.
 */
#include "feature/chat/model/preview_text.h"

#include "core/json/json_text.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

std::optional<QString> extract(const core::JsonValue &value, int depth)
{
    // The limit itself is still read; only a value below it is dropped, which bounds the recursion
    // on deeply nested input.
    if (depth > core::JsonText::maxDepth)
        return std::nullopt;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    if (value.isMap()) {
        const core::JsonObject object = value.toMap();
        // The order is the priority, and a blank or missing entry falls through: {"text": "  ",
        // "title": "Trip"} gives "Trip".
        for (const QString &key :
             {u"text"_s, u"message"_s, u"preview"_s, u"summary"_s, u"title"_s, u"content"_s}) {
            if (auto text = extract(object.value(key), depth + 1))
                return text;
        }
        // The loop already tried this text two levels down; here it counts as one, so a text just
        // past the limit is still found.
        if (const core::JsonValue content = object.value(u"content"_s); content.isMap())
            return extract(content.toMap().value(u"text"_s), depth + 1);
        return std::nullopt;
    }
    if (value.isArray()) {
        for (const core::JsonValue element : value.toArray()) {
            if (auto text = extract(element, depth + 1))
                return text;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> extractPreviewText(const core::JsonValue &value)
{
    return extract(value, 0);
}

} // namespace osvara::chat
