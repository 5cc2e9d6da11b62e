/*
 * Turns a block token into text that names its type and, where it has them, its fields.
 * toDebugString picks the format by the type the variant holds. Strings are quoted and absent
 * optionals come out as null, so an absent fence language and an empty one differ.
 */
#include "parser/block_token.h"

#include "parser/debug_text.h"

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

QString alignmentList(const QList<TableAlignment> &alignments)
{
    QString out = u"["_s;
    // The separator goes before each entry but the first, so an empty list gives [].
    for (qsizetype i = 0; i < alignments.size(); ++i) {
        if (i > 0)
            out += u", "_s;
        out += toDebugString(alignments[i]);
    }
    return out + u']';
}

QString optionalNumber(const std::optional<int> &n)
{
    // null keeps an absent number apart from 0.
    return n ? QString::number(*n) : u"null"_s;
}

} // namespace

QString toDebugString(const BlockToken &token)
{
    using debug::boolText;
    using debug::quoted;
    // std::visit needs one return type for all alternatives, so the lambda names QString.
    return std::visit(
        [](const auto &t) -> QString {
            using T = std::decay_t<decltype(t)>;
            // The branch is chosen at compile time for each type and the others are dropped, so a
            // branch may use fields that just its type has. The last else takes what is not named
            // above it, which is BlankLineToken alone: a new alternative without its own branch
            // would compile and print as a blank line.
            if constexpr (std::is_same_v<T, HeadingToken>)
                return u"HeadingToken(level: "_s + QString::number(t.level) + u", text: "_s + quoted(t.text) +
                       u')';
            else if constexpr (std::is_same_v<T, HorizontalRuleToken>)
                return u"HorizontalRuleToken()"_s;
            else if constexpr (std::is_same_v<T, BlockquoteMarkerToken>)
                return u"BlockquoteMarkerToken("_s + QString::number(t.depth) + u')';
            else if constexpr (std::is_same_v<T, ListMarkerToken>)
                return u"ListMarkerToken(indent: "_s + QString::number(t.indent) + u", ordered: "_s +
                       boolText(t.ordered) + u", number: "_s + optionalNumber(t.number) + u", isTask: "_s +
                       boolText(t.isTask) + u", isChecked: "_s + boolText(t.isChecked) + u')';
            else if constexpr (std::is_same_v<T, FenceOpenToken>)
                return u"FenceOpenToken(char: "_s + quoted(t.fenceChar) + u", len: "_s +
                       QString::number(t.len) + u", lang: "_s + quoted(t.lang) + u')';
            else if constexpr (std::is_same_v<T, FenceCloseToken>)
                return u"FenceCloseToken()"_s;
            else if constexpr (std::is_same_v<T, CodeLineToken>)
                return u"CodeLineToken("_s + quoted(t.text) + u')';
            else if constexpr (std::is_same_v<T, TableRowToken>)
                return u"TableRowToken("_s + debug::quotedList(t.cells) + u')';
            else if constexpr (std::is_same_v<T, TableSeparatorToken>)
                return u"TableSeparatorToken("_s + alignmentList(t.alignments) + u')';
            else if constexpr (std::is_same_v<T, TextLineToken>)
                return u"TextLineToken("_s + quoted(t.text) + u')';
            else
                return u"BlankLineToken()"_s;
        },
        token);
}

} // namespace rillmark
