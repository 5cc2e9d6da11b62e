/*
 * Reduces free-form phase and feedback values to a small set of known words, giving nothing for
 * other input.
 */
#include "feature/chat/model/message_normalizers.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

// " Final_Answer " becomes "final_answer"; an unknown word is dropped, not passed on.
std::optional<QString> normalizePhase(const core::JsonValue &value)
{
    const auto text = core::json::textForm(value);
    if (!text)
        return std::nullopt;
    const QString word = text->trimmed().toLower();
    if (word == u"commentary"_s || word == u"final_answer"_s || word == u"provisional"_s)
        return word;
    return std::nullopt;
}

std::optional<QString> normalizeFeedback(const core::JsonValue &value)
{
    const auto text = core::json::textForm(value);
    if (!text)
        return std::nullopt;
    const QString word = text->trimmed().toLower();
    if (word == u"good"_s || word == u"bad"_s)
        return word;
    return std::nullopt;
}

} // namespace osvara::chat
