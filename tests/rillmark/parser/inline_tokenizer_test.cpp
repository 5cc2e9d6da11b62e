/*
 * Checks how one run of inline text is cut into tokens, first by exact output and then by a rule
 * on the token sequence. The table pairs an input with the debug form of its tokens, one per line,
 * and a single parameterized body compares the two. The last test takes one mixed line and checks
 * that text pieces are merged, whatever tokens stand between them. No state passes from one case
 * to the next.
 */
#include "parser/inline_tokenizer.h"
#include "test_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

struct InlineCase {
    // Becomes the googletest case name through the lambda at the end of the table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char *name;
    QString input;
    // Tokens are separated by a line end, and no tokens give an empty string. In the debug form a
    // quote inside a text is written with a backslash before it, while a backslash stands as it
    // is; a link without a title shows null without quotes.
    QString expected;
};

class InlineTokens : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineTokens, TokensInDebugForm)
{
    EXPECT_EQ(test::join(InlineTokenizer::tokenize(GetParam().input)), GetParam().expected);
}

// Delimiters are taken from the left, the longer one first: "***x***" gives strong then emphasis
// on both sides, so the closing pair is not mirrored, and "~~~" gives one strike and the text "~".
// A link's address ends at the first closing parenthesis, so "[a](x(y))" has the address "x(y" and
// leaves ")" as text. Link text keeps its source form, with the backslash of "\]" still in it.
// Whatever fails to form a construct falls back to plain text, such as "[a](b c)".
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineTokens,
    ::testing::Values(
        InlineCase{"empty", u""_s, u""_s}, InlineCase{"escape", u"a\\*b"_s, u"InlineTextToken(\"a*b\")"_s},
        InlineCase{"notEscapable", u"\\q"_s, u"InlineTextToken(\"\\q\")"_s},
        InlineCase{"hardBreakSpaces", u"a  \nnext"_s,
                   u"InlineTextToken(\"a\")\nHardBreakToken()\nInlineTextToken(\"next\")"_s},
        InlineCase{"hardBreakBackslash", u"a\\\nnext"_s,
                   u"InlineTextToken(\"a\")\nHardBreakToken()\nInlineTextToken(\"next\")"_s},
        InlineCase{"softBreak", u"a\nb"_s, u"InlineTextToken(\"a b\")"_s},
        InlineCase{"doubleTickSpan", u"``a`b``"_s, u"CodeSpanToken(\"a`b\")"_s},
        InlineCase{"loneTick", u"a ` b"_s, u"InlineTextToken(\"a ` b\")"_s},
        InlineCase{"spanPaddingRemoved", u"` a `"_s, u"CodeSpanToken(\"a\")"_s},
        InlineCase{"spanOfSpacesKept", u"`  `"_s, u"CodeSpanToken(\"  \")"_s},
        InlineCase{"spanKeepsMarkup", u"`*a* [b](c)`"_s, u"CodeSpanToken(\"*a* [b](c)\")"_s},
        InlineCase{
            "addressDropsFullStop", u"see https://x.org/a."_s,
            u"InlineTextToken(\"see \")\nAutolinkToken(\"https://x.org/a\")\nInlineTextToken(\".\")"_s},
        InlineCase{"addressDropsParen", u"(https://x.org)"_s,
                   u"InlineTextToken(\"(\")\nAutolinkToken(\"https://x.org\")\nInlineTextToken(\")\")"_s},
        InlineCase{"shortAddressKept", u"http:// x"_s,
                   u"AutolinkToken(\"http://\")\nInlineTextToken(\" x\")"_s},
        InlineCase{"angleAutolink", u"<https://a.b/c>"_s, u"AutolinkToken(\"https://a.b/c\")"_s},
        InlineCase{"mailto", u"<mailto:me@x.org>"_s, u"AutolinkToken(\"mailto:me@x.org\")"_s},
        InlineCase{"angleNotAutolink", u"a <b> c"_s, u"InlineTextToken(\"a <b> c\")"_s},
        InlineCase{"snake", u"snake_case_name"_s, u"InlineTextToken(\"snake_case_name\")"_s},
        InlineCase{"dunder", u"__init__"_s,
                   u"StrongDelimToken()\nInlineTextToken(\"init\")\nStrongDelimToken()"_s},
        InlineCase{
            "tripleStars", u"***x***"_s,
            u"StrongDelimToken()\nEmphasisDelimToken(\"*\")\nInlineTextToken(\"x\")\nStrongDelimToken()\n"
            u"EmphasisDelimToken(\"*\")"_s},
        InlineCase{"fourStars", u"****"_s, u"StrongDelimToken()\nStrongDelimToken()"_s},
        InlineCase{"singleTilde", u"~x~"_s, u"InlineTextToken(\"~x~\")"_s},
        InlineCase{"strike", u"~~x~~"_s, u"StrikeDelimToken()\nInlineTextToken(\"x\")\nStrikeDelimToken()"_s},
        InlineCase{"threeTildes", u"~~~"_s, u"StrikeDelimToken()\nInlineTextToken(\"~\")"_s},
        InlineCase{"linkWithTitle", u"[a](http://x \"T\")"_s,
                   u"LinkToken(text: \"a\", url: \"http://x\", title: \"T\", isImage: false)"_s},
        InlineCase{"bracketsAlone", u"[a]"_s, u"InlineTextToken(\"[a]\")"_s},
        InlineCase{"spaceInAddress", u"[a](b c)"_s, u"InlineTextToken(\"[a](b c)\")"_s},
        InlineCase{"emptyAddress", u"[a]()"_s,
                   u"LinkToken(text: \"a\", url: \"\", title: null, isImage: false)"_s},
        InlineCase{
            "parenInAddress", u"[a](x(y))"_s,
            u"LinkToken(text: \"a\", url: \"x(y\", title: null, isImage: false)\nInlineTextToken(\")\")"_s},
        InlineCase{"nestedBrackets", u"[a [b] c](u)"_s,
                   u"LinkToken(text: \"a [b] c\", url: \"u\", title: null, isImage: false)"_s},
        InlineCase{"escapedBracketInText", u"[a \\] b](u)"_s,
                   u"LinkToken(text: \"a \\] b\", url: \"u\", title: null, isImage: false)"_s},
        InlineCase{"image", u"![alt](p.png)"_s,
                   u"LinkToken(text: \"alt\", url: \"p.png\", title: null, isImage: true)"_s},
        InlineCase{"bangBeforeFailedLink", u"![alt]"_s, u"InlineTextToken(\"![alt]\")"_s},
        InlineCase{"unclosedTitle", u"[a](b \"t)"_s, u"InlineTextToken(\"[a](b \\\"t)\")"_s},
        InlineCase{
            "placeholderLink", u"[the docs](rillmark:incomplete-link)"_s,
            u"LinkToken(text: \"the docs\", url: \"rillmark:incomplete-link\", title: null, isImage: false)"_s}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(InlineTokenizer, TextTokensAreNeverAdjacentOrEmpty)
{
    // The escaped star, the single tilde, "<i>" and the final lone backslash all become plain
    // text. Each is a place where a tokenizer could start a second text token beside the first
    // instead of extending it.
    const QString text = u"a *b* \\* [c](d) `e` f~g ~~h~~ <i> https://j.k \\"_s;
    // The namespace is needed: without it the name would find the test fixture declared above, not
    // the token list.
    const rillmark::InlineTokens tokens = InlineTokenizer::tokenize(text);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (const auto *t = std::get_if<InlineTextToken>(&tokens[i])) {
            EXPECT_FALSE(t->text.isEmpty());
            // The last token has no neighbour, so the index is checked before the next token is
            // read.
            if (i + 1 < tokens.size()) {
                EXPECT_FALSE(std::holds_alternative<InlineTextToken>(tokens[i + 1]));
            }
        }
    }
}

} // namespace
