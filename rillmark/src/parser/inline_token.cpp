/*
 * Renders one inline token as a single line of readable text in constructor style, with the string
 * fields passed through the shared quoting helper and the delimiter tokens that carry no data
 * printed as a bare name with empty parentheses.
 */
#include "parser/inline_token.h"

#include "parser/debug_text.h"

using namespace Qt::StringLiterals;

namespace rillmark {

QString toDebugString(const InlineToken &token)
{
    using debug::quoted;
    return std::visit(
        [](const auto &t) -> QString {
            using T = std::decay_t<decltype(t)>;
            // The branches are chosen at compile time, and the final else takes whatever type no
            // test above it names, which is HardBreakToken. An alternative added to InlineToken
            // without its own branch would still compile and print as a hard break.
            if constexpr (std::is_same_v<T, InlineTextToken>)
                return u"InlineTextToken("_s + quoted(t.text) + u')';
            else if constexpr (std::is_same_v<T, StrongDelimToken>)
                return u"StrongDelimToken()"_s;
            else if constexpr (std::is_same_v<T, EmphasisDelimToken>)
                return u"EmphasisDelimToken("_s + quoted(t.delimChar) + u')';
            else if constexpr (std::is_same_v<T, StrikeDelimToken>)
                return u"StrikeDelimToken()"_s;
            else if constexpr (std::is_same_v<T, CodeSpanToken>)
                return u"CodeSpanToken("_s + quoted(t.code) + u')';
            else if constexpr (std::is_same_v<T, LinkToken>)
                return u"LinkToken(text: "_s + quoted(t.text) + u", url: "_s + quoted(t.url) +
                       u", title: "_s + quoted(t.title) + u", isImage: "_s + debug::boolText(t.isImage) +
                       u')';
            else if constexpr (std::is_same_v<T, AutolinkToken>)
                return u"AutolinkToken("_s + quoted(t.url) + u')';
            else
                return u"HardBreakToken()"_s;
        },
        token);
}

} // namespace rillmark
