#include "render/inline_html.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

TEST(InlineHtml, EmphasisNestsAndASecondOpeningCloses)
{
    const QString html = buildInlineHtml(u"***~~all~~*** **a **b"_s, {}).html;
    EXPECT_TRUE(html.contains(u"font-weight:700;font-style:italic;text-decoration:line-through;\">all"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<span style=\"font-weight:700;\">a </span>b"_s)) << html.toStdString();
}

TEST(InlineHtml, VisibleLengthCountsTextLinksAndBreaksButNotImages)
{
    EXPECT_EQ(buildInlineHtml(u"ab [cd](https://x.org) ![i](https://x.org/i.png)"_s, {}).visibleLength, 6);
    EXPECT_EQ(buildInlineHtml(u"a  \nb"_s, {}).visibleLength, 3);
}

TEST(InlineHtml, PlaceholderAndUnparsableLinksLeadNowhere)
{
    const QString html = buildInlineHtml(u"[half](rillmark:incomplete-link)"_s, {}).html;
    EXPECT_FALSE(html.contains(u"href"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"half"_s));
}

TEST(InlineHtml, TextIsEscaped)
{
    const QString html = buildInlineHtml(u"a <b> & [x](https://e.com/?a=1&b=\"2\")"_s, {}).html;
    EXPECT_TRUE(html.contains(u"a &lt;b&gt; &amp; "_s));
    EXPECT_FALSE(html.contains(u"\"2\""_s));
}

TEST(InlineHtml, RevealFadesOnlyTheNewWords)
{
    RevealState reveal;
    reveal.streaming = true;
    reveal.prevContentLength = 5;
    reveal.elapsedMs = 0;
    const QString html = buildInlineHtml(u"hello big new world"_s, {}, reveal).html;
    EXPECT_TRUE(html.startsWith(u"hello"_s)) << html.toStdString();
    EXPECT_EQ(html.count(u"rgba("_s), 3);
    EXPECT_EQ(inlineRevealDurationMs(u" big new world"_s), 230);
    EXPECT_EQ(inlineRevealDurationMs(u""_s), 150);
    EXPECT_EQ(inlineRevealDurationMs(u"one"_s), 150);
}

} // namespace
