/*
 * Checks both directions of the highlight markup: parsing the highlighter's HTML into runs over
 * the original code, and turning such runs into rich text with a theme. A run holds a start, a
 * length and its scopes from outermost to innermost, with positions counted in the code and not in
 * the HTML. The parser returns nothing when the markup is not exactly what it expects, and the
 * reject cases cover that.
 */
#include "render/highlight_markup.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

TEST(HighlightMarkup, ReadsNestedSpansAndEscapesBackIntoRunsOfTheCode)
{
    const QString code = u"fn f(a) { \"x<y\" & 'z' }"_s;
    const QString html =
        u"<span class=\"hljs-keyword\">fn</span> <span class=\"hljs-title function_\">f</span>"
        "(<span class=\"hljs-params\">a</span>) { <span class=\"hljs-string\">&quot;x&lt;"
        "<span class=\"hljs-subst\">y</span>&quot;</span> &amp; &#x27;z&#x27; }"_s;
    const auto spans = parseHighlightHtml(html, code);
    ASSERT_TRUE(spans);
    // The string is split around its nested span: the quote, x and < are positions 10 to 12, y is
    // 13 with both scopes, and the closing quote is 14. Each escape counts as one character, and
    // the two classes "hljs-title function_" join into "title.function_".
    const HighlightSpans expected = {
        {0, 2, {u"keyword"_s}}, {3, 1, {u"title.function_"_s}},     {5, 1, {u"params"_s}},
        {10, 3, {u"string"_s}}, {13, 1, {u"string"_s, u"subst"_s}}, {14, 1, {u"string"_s}},
    };
    EXPECT_EQ(*spans, expected);
}

TEST(HighlightMarkup, SubLanguageWrapperAddsNoRunOfItsOwn)
{
    const QString code = u"a b"_s;
    const auto spans = parseHighlightHtml(
        u"<span class=\"language-css\">a <span class=\"hljs-number\">b</span></span>"_s, code);
    ASSERT_TRUE(spans);
    ASSERT_EQ(spans->size(), 1);
    // Only "b" at position 2 gives a run. The wrapper still takes a place in the scope list, as an
    // empty string before "number".
    EXPECT_EQ(spans->first(), (HighlightSpan{2, 1, {QString(), u"number"_s}}));
}

struct RejectCase {
    const char16_t *html;
    const char16_t *code;
};

class HighlightMarkupRejects : public ::testing::TestWithParam<RejectCase> {};

// Anything but our own spans and escapes, or a text that is not the code, means plain text.
TEST_P(HighlightMarkupRejects, GivesNothing)
{
    EXPECT_FALSE(
        parseHighlightHtml(QString::fromUtf16(GetParam().html), QString::fromUtf16(GetParam().code)));
}

// In order: a foreign tag, an unclosed span, a stray closing tag, an unsupported escape, a bare
// ">" even though the text matches, then text that is shorter than the code, longer, or different.
INSTANTIATE_TEST_SUITE_P(Cases, HighlightMarkupRejects,
                         ::testing::Values(RejectCase{u"<img src=\"x\">a", u"a"},
                                           RejectCase{u"<span class=\"hljs-keyword\">a", u"a"},
                                           RejectCase{u"a</span>", u"a"}, RejectCase{u"a &nbsp; b", u"a   b"},
                                           RejectCase{u"a > b", u"a > b"},
                                           RejectCase{u"<span class=\"hljs-x\">ab</span>", u"abc"},
                                           RejectCase{u"<span class=\"hljs-x\">abcd</span>", u"abc"},
                                           RejectCase{u"<span class=\"hljs-x\">abd</span>", u"abc"}));

TEST(HighlightMarkup, RichTextTakesEachScopesStyleFromTheTheme)
{
    const SyntaxTheme theme = SyntaxTheme::atomOneDark();
    const QString code = u"class Foo: # <c>"_s;
    // The colon and the spaces lie in no run, so they come out unstyled.
    const HighlightSpans spans = {
        {0, 5, {u"keyword"_s}},
        {6, 3, {u"title.class_"_s}},
        {11, 5, {u"comment"_s}},
    };
    EXPECT_EQ(highlightedRichText(code, spans, theme),
              u"<pre><span style=\"color:#c678dd;\">class</span> <span style=\"color:#e6c07b;\">Foo</span>: "
              "<span style=\"color:#5c6370;font-style:italic;\"># &lt;c&gt;</span></pre>"_s);
}

TEST(HighlightMarkup, InnerScopeOverridesTheOuterColourAndKeepsItsStyle)
{
    SyntaxTheme theme;
    // The third value is the italic flag, which the inner scope leaves off. The result is still
    // italic, so an inner scope can replace a colour but does not cancel the outer style.
    theme.styles.insert(u"string"_s, {QColor(0x11, 0x22, 0x33), std::nullopt, true, false});
    theme.styles.insert(u"subst"_s, {QColor(0x44, 0x55, 0x66), std::nullopt, false, false});
    theme.styles.insert(u"title"_s, {QColor(0x77, 0x88, 0x99), std::nullopt, false, false});
    // "title.function_" has no entry of its own and falls back to "title". "params" has no entry
    // at all, so its text gets no span.
    const HighlightSpans spans = {
        {0, 1, {u"string"_s, u"subst"_s}}, {1, 1, {u"title.function_"_s}}, {2, 1, {u"params"_s}}};
    EXPECT_EQ(highlightedRichText(u"abc", spans, theme),
              u"<pre><span style=\"color:#445566;font-style:italic;\">a</span>"
              "<span style=\"color:#778899;\">b</span>c</pre>"_s);
}

TEST(HighlightMarkup, PlainRichTextIsEscaped)
{
    EXPECT_EQ(plainRichText(u"a<b & \"c\""), u"<pre>a&lt;b &amp; &quot;c&quot;</pre>"_s);
}

} // namespace
