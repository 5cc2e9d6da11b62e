/*
 * Converts token counts from and to JSON. Reading is strict, unlike a lenient reader that would
 * fill in defaults: a count of the wrong type fails the whole record, so a caller never gets part
 * of one.
 */
#include "feature/chat/model/token_usage.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
core::JsonValue usageFieldOrNull(const std::optional<qint64> &v)
{
    // An unknown count is written as null rather than 0, so it stays distinct from a real count of
    // zero.
    return v ? core::JsonValue(*v) : core::JsonValue(nullptr);
}
} // namespace

core::ParseResult<TokenUsage> TokenUsage::fromJson(const core::JsonObject &json)
{
    TokenUsage usage;
    // The counts are checked in order and the first error is returned: with "promptTokens" 5 and
    // "completionTokens" 12.0, the caller gets the error for "completionTokens".
    const auto prompt = core::json::strictInteger(json, u"promptTokens"_s);
    if (!prompt)
        return core::unexpected(prompt.error());
    const auto completion = core::json::strictInteger(json, u"completionTokens"_s);
    if (!completion)
        return core::unexpected(completion.error());
    const auto total = core::json::strictInteger(json, u"totalTokens"_s);
    if (!total)
        return core::unexpected(total.error());
    usage.promptTokens = *prompt;
    usage.completionTokens = *completion;
    usage.totalTokens = *total;
    return usage;
}

core::JsonObject TokenUsage::toJson() const
{
    core::JsonObject out;
    out.insert(u"promptTokens"_s, usageFieldOrNull(promptTokens));
    out.insert(u"completionTokens"_s, usageFieldOrNull(completionTokens));
    out.insert(u"totalTokens"_s, usageFieldOrNull(totalTokens));
    return out;
}

} // namespace osvara::chat
