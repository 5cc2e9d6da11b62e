/*
 * Reads the error record of a failed message leniently and writes it back with every key present.
 * The four descriptive texts fall back to empty, while the other fields stay absent and are
 * written as null. Numbers get extra care, since they may arrive as integers, reals or text.
 */
#include "feature/chat/model/chat_message_error_details.h"

#include "core/json/json_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Gives nothing when the value has no text form or when that text isn't accepted as an integer, so
// a malformed number leaves its field absent instead of failing the record.
std::optional<qint64> integerFromTextForm(const core::JsonValue &v)
{
    const auto text = core::json::textForm(v);
    return text ? core::json::parseIntegerText(*text) : std::nullopt;
}

core::JsonValue errorFieldOrNull(const std::optional<QString> &v)
{
    return v ? core::JsonValue(*v) : core::JsonValue(nullptr);
}

core::JsonValue errorFieldOrNull(const std::optional<qint64> &v)
{
    return v ? core::JsonValue(*v) : core::JsonValue(nullptr);
}

} // namespace

ChatMessageErrorDetails ChatMessageErrorDetails::fromJson(const core::JsonObject &json)
{
    ChatMessageErrorDetails d;
    d.type = core::json::textOrEmpty(json.value(u"type"_s));
    d.title = core::json::textOrEmpty(json.value(u"title"_s));
    d.message = core::json::textOrEmpty(json.value(u"message"_s));
    d.action = core::json::textOrEmpty(json.value(u"action"_s));
    d.provider = core::json::textForm(json.value(u"provider"_s));
    const core::JsonValue status = json.value(u"upstreamStatusCode"_s);
    // A JSON integer such as 502 is taken directly, and anything else goes through its text form,
    // so the text "502" can give 502 as well.
    d.upstreamStatusCode =
        status.isInteger() ? std::optional<qint64>(status.toInteger()) : integerFromTextForm(status);
    d.upstreamErrorCode = core::json::textForm(json.value(u"upstreamErrorCode"_s));
    d.code = core::json::textForm(json.value(u"code"_s));
    const core::JsonValue credits = json.value(u"availableCreditsAtFailure"_s);
    if (credits.isInteger()) {
        d.availableCreditsAtFailure = credits.toInteger();
    } else if (credits.isDouble()) {
        // Truncating comes before the range test, so 12.9 gives 12 and -2.7 gives -2. The lower
        // bound is inclusive because -2^63 fits a qint64; the upper is exclusive because 2^63 is
        // one past the largest. Converting a real outside that range would be undefined behaviour.
        const double t = std::trunc(credits.toDouble());
        // Only reals that fit a 64-bit integer; NaN and infinities give none.
        if (std::isfinite(t) && t >= -9.2233720368547758e18 && t < 9.2233720368547758e18)
            d.availableCreditsAtFailure = qint64(t);
    } else {
        d.availableCreditsAtFailure = integerFromTextForm(credits);
    }
    return d;
}

core::JsonObject ChatMessageErrorDetails::toJson() const
{
    core::JsonObject out;
    out.insert(u"type"_s, type);
    out.insert(u"title"_s, title);
    out.insert(u"message"_s, message);
    out.insert(u"action"_s, action);
    out.insert(u"provider"_s, errorFieldOrNull(provider));
    out.insert(u"upstreamStatusCode"_s, errorFieldOrNull(upstreamStatusCode));
    out.insert(u"upstreamErrorCode"_s, errorFieldOrNull(upstreamErrorCode));
    out.insert(u"code"_s, errorFieldOrNull(code));
    out.insert(u"availableCreditsAtFailure"_s, errorFieldOrNull(availableCreditsAtFailure));
    return out;
}

} // namespace osvara::chat
