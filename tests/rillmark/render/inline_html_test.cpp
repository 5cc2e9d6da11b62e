/*
 * Checks the rich text that buildInlineHtml makes from inline Markdown: emphasis, links, escapes,
 * chips and images, and the visible length that the reveal is measured in. Further tests cover the
 * two ways of revealing new words, by fading colours in the HTML or by listing word positions for
 * a cover. The growth test then feeds random paragraphs in chunks and compares each resumed build
 * with a fresh one. FakeObjects stands in for the source of chips and images in both the object
 * tests and the growth test.
 */
#include "render/inline_html.h"
#include "render/inline_object_source.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

TEST(InlineHtml, EmphasisNestsAndASecondOpeningCloses)
{
    const QString html = buildInlineHtml(u"***~~all~~*** **a **b"_s, {}).html;
    EXPECT_TRUE(html.contains(u"font-weight:700;font-style:italic;text-decoration:line-through;\">all"_s))
        << html.toStdString();
    // The second ** closes the bold although a space stands before it, so "b" stays plain.
    EXPECT_TRUE(html.contains(u"<span style=\"font-weight:700;\">a </span>b"_s)) << html.toStdString();
}

TEST(InlineHtml, VisibleLengthCountsTextLinksAndBreaksButNotImages)
{
    // "ab " counts 3, the link text "cd" 2 and the next space 1, which makes 6; the image adds
    // nothing.
    EXPECT_EQ(buildInlineHtml(u"ab [cd](https://x.org) ![i](https://x.org/i.png)"_s, {}).visibleLength, 6);
    // The two trailing spaces and the newline become one break: a, break and b make 3.
    EXPECT_EQ(buildInlineHtml(u"a  \nb"_s, {}).visibleLength, 3);
}

TEST(InlineHtml, PlaceholderAndUnparsableLinksLeadNowhere)
{
    const QString html = buildInlineHtml(u"[half](rillmark:incomplete-link)"_s, {}).html;
    EXPECT_FALSE(html.contains(u"href"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"half"_s));
}

// Chips for links whose text is "site", images everywhere; remembers what it was asked.
class FakeObjects : public InlineObjectSource {
public:
    std::optional<InlineObject> linkChip(const QString &text, const QUrl &url) override
    {
        // Recorded before the text is tested, so the list also shows links that were refused a
        // chip.
        asked << text + u'|' + url.toString();
        if (text != u"site")
            return std::nullopt;
        // The width is fractional on purpose of the check below: 61.2 must appear as 62 in the
        // HTML, rounded up.
        return InlineObject{u"image://chips/site"_s, {61.2, 18}, u"Open source: site"_s};
    }
    std::optional<InlineObject> inlineImage(const QString &alt, const QString &url) override
    {
        return InlineObject{u"image://pics/"_s + url, {180, 90}, u"Open image: "_s + alt};
    }
    // Holds chip requests only; image requests are not recorded.
    QStringList asked;
};

TEST(InlineHtml, ChipsAndInlineImagesArePicturesInsideTheirAnchors)
{
    FakeObjects objects;
    const InlineHtml out =
        buildInlineHtml(u"per [site](https://site.org/a) and [other](https://o.org) ![p](https://x/p.png)"_s,
                        {}, {}, &objects);
    EXPECT_TRUE(out.html.contains(
        u"<a href=\"https://site.org/a\" style=\"text-decoration:none;\"><img src=\"image://chips/site\" "
        "alt=\"site\" width=\"62\" height=\"18\" style=\"vertical-align:middle;\"/></a>"_s))
        << out.html.toStdString();
    // The picture replaces the link text, which remains only as the alt text.
    EXPECT_FALSE(out.html.contains(u">site<"_s));
    EXPECT_TRUE(out.html.contains(u">other</a>"_s)) << out.html.toStdString();
    EXPECT_TRUE(out.html.contains(u"<a href=\"rillmark-image:https://x/p.png\""_s)) << out.html.toStdString();
    EXPECT_TRUE(out.html.contains(u"width=\"180\" height=\"90\""_s));
    // A chip still counts its link text; an image counts nothing.
    EXPECT_EQ(out.visibleLength, 4 + 4 + 5 + 5 + 1);
    // Objects are listed in text order. "other" was refused a chip and stays an ordinary link, so
    // it has no entry.
    ASSERT_EQ(out.objects.size(), 2);
    const QVariantMap chip = out.objects[0].toMap();
    EXPECT_EQ(chip[u"kind"_s].toString(), u"chip"_s);
    EXPECT_EQ(chip[u"name"_s].toString(), u"Open source: site"_s);
    EXPECT_EQ(chip[u"anchor"_s].toString(), u"https://site.org/a"_s);
    const QVariantMap image = out.objects[1].toMap();
    EXPECT_EQ(image[u"kind"_s].toString(), u"image"_s);
    EXPECT_EQ(image[u"anchor"_s].toString(), u"rillmark-image:https://x/p.png"_s);
    EXPECT_EQ(image[u"width"_s].toInt(), 180);
}

TEST(InlineHtml, PlaceholderAndUnparsableLinksAreNeverOfferedAsChips)
{
    FakeObjects objects;
    // The first two links are named "site", so the source would give them a chip if asked. The
    // empty list shows that it was not even asked, for the autolink as well.
    buildInlineHtml(u"[site](rillmark:incomplete-link) [site](http://[bad) <https://auto.org>"_s, {}, {},
                    &objects);
    EXPECT_TRUE(objects.asked.isEmpty()) << objects.asked.join(u", "_s).toStdString();
}

TEST(InlineHtml, TextIsEscaped)
{
    const QString html = buildInlineHtml(u"a <b> & [x](https://e.com/?a=1&b=\"2\")"_s, {}).html;
    EXPECT_TRUE(html.contains(u"a &lt;b&gt; &amp; "_s));
    // A raw quote inside the address would end the href attribute early.
    EXPECT_FALSE(html.contains(u"\"2\""_s));
}

TEST(InlineHtml, RevealFadesOnlyTheNewWords)
{
    RevealState reveal;
    reveal.streaming = true;
    // The first five visible characters, "hello", were already shown, so they must come out
    // without a fade.
    reveal.prevContentLength = 5;
    reveal.elapsedMs = 0;
    const QString html = buildInlineHtml(u"hello big new world"_s, {}, reveal).html;
    EXPECT_TRUE(html.startsWith(u"hello"_s)) << html.toStdString();
    // One translucent colour for each of the three new words.
    EXPECT_EQ(html.count(u"rgba("_s), 3);
    // Three words take 230 ms, 80 more than one word. Empty text gets the same 150 ms as a single
    // word, so the duration does not drop to zero.
    EXPECT_EQ(inlineRevealDurationMs(u" big new world"_s), 230);
    EXPECT_EQ(inlineRevealDurationMs(u""_s), 150);
    EXPECT_EQ(inlineRevealDurationMs(u"one"_s), 150);
}

// A covered reveal draws every word in full and lists where each new word stands in the rich text,
// in order, so that a cover can fade it; words before the reveal are not listed.
struct CoveredCase {
    const char *name;
    const char16_t *text;
    int prevContentLength;
    QStringList words; // the new words, as their units of the rich text read without markup
};

class InlineHtmlCovered : public ::testing::TestWithParam<CoveredCase> {};

TEST_P(InlineHtmlCovered, ListsTheNewWordsAndColoursNone)
{
    RevealState reveal;
    reveal.streaming = true;
    reveal.covered = true;
    reveal.prevContentLength = GetParam().prevContentLength;
    reveal.elapsedMs = 0;
    const InlineHtml out = buildInlineHtml(QString::fromUtf16(GetParam().text), {}, reveal);
    EXPECT_FALSE(out.html.contains(u"color:"_s)) << out.html.toStdString();
    // Starts and ends are parallel lists, and the loop below indexes both with one counter.
    ASSERT_EQ(out.fadingStarts.size(), out.fadingEnds.size());
    QStringList words;
    for (qsizetype i = 0; i < out.fadingStarts.size(); ++i) {
        // The positions index the HTML, so a slice may contain tags, which are removed. Escapes
        // stay, which is why the expected words hold "&lt;b&gt;" and not "<b>".
        QString word = out.html.mid(out.fadingStarts[i], out.fadingEnds[i] - out.fadingStarts[i]);
        words << word.remove(QRegularExpression(u"<[^>]*>"_s));
    }
    EXPECT_EQ(words, GetParam().words) << out.html.toStdString();
    // The steady units end at or before the first new word.
    if (!out.fadingStarts.isEmpty()) {
        EXPECT_LE(out.steadyLength, out.fadingStarts.first());
    }
}

// In MidWord two characters of "hello" were already shown, so its first new word is the rest,
// "llo". NothingNew has all 9 characters shown and lists no word.
INSTANTIATE_TEST_SUITE_P(
    Reveal, InlineHtmlCovered,
    ::testing::Values(CoveredCase{"Plain", u"hello big new world", 5, {u"big"_s, u"new"_s, u"world"_s}},
                      CoveredCase{"Emphasised", u"old **bold** and *it*", 3, {u"bold"_s, u"and"_s, u"it"_s}},
                      CoveredCase{"Escaped", u"a <b> & c", 1, {u"&lt;b&gt;"_s, u"&amp;"_s, u"c"_s}},
                      CoveredCase{"MidWord", u"hello world", 2, {u"llo"_s, u"world"_s}},
                      CoveredCase{"NothingNew", u"all shown", 9, {}}),
    [](const auto &param) { return std::string(param.param.name); });

// A paragraph that grows by chunks, its end sometimes rewritten as the repair does, built each time
// from the last build's resume point: the rich text, visible length and objects equal a fresh build.
struct GrowthCase {
    const char *name;
    bool streaming;   // the reveal runs, from the last build's visible length
    bool withObjects; // chips for links named "site"
};

class InlineHtmlGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Joins 10 to 69 random pieces. Many are lone markers, so emphasis, code, links and escapes open,
// close or clash in ways that hand-written cases would hardly cover. The bare newline is listed
// three times, which makes line ends more frequent.
QString randomParagraph(QRandomGenerator &rng)
{
    static const QStringList pieces = {u"word "_s,
                                       u"more text "_s,
                                       u"*"_s,
                                       u"**"_s,
                                       u"_"_s,
                                       u"__"_s,
                                       u"snake_case "_s,
                                       u"~~"_s,
                                       u"~"_s,
                                       u"`"_s,
                                       u"``"_s,
                                       u"`code` "_s,
                                       u"["_s,
                                       u"]"_s,
                                       u"]("_s,
                                       u")"_s,
                                       u"[site](https://s.io) "_s,
                                       u"[a link](https://x.io/a \"t\") "_s,
                                       u"![pic](https://x.io/p.png) "_s,
                                       u"<"_s,
                                       u">"_s,
                                       u"<https://a.b/c> "_s,
                                       u"https://x.io/p. "_s,
                                       u"h"_s,
                                       u"http"_s,
                                       u"\\"_s,
                                       u"\\*"_s,
                                       u"!"_s,
                                       u"\""_s,
                                       u"  \n"_s,
                                       u"\n"_s,
                                       u"\n"_s,
                                       u"\n"_s,
                                       u"\\\n"_s,
                                       u" "_s,
                                       u"&<b>"_s};
    QString text;
    const int count = 10 + int(rng.bounded(60));
    for (int i = 0; i < count; ++i)
        text += pieces[qsizetype(rng.bounded(quint32(pieces.size())))];
    return text;
}

TEST_P(InlineHtmlGrowth, AGrowingParagraphBuildsAsAFreshOne)
{
    // Endings put after the text so far, as a repair would. Two of the six are empty, so about a
    // third of the builds have none.
    static const QStringList endings = {
        QString(), QString(), u"**"_s, u"`"_s, u"](rillmark:incomplete-link)"_s, u"_"_s};
    // The fixed seed gives the same paragraphs on each run, so a failure can be repeated.
    QRandomGenerator rng(20261216);
    FakeObjects objects;
    InlineObjectSource *source = GetParam().withObjects ? &objects : nullptr;
    qsizetype resumedFrom = 0;
    for (int round = 0; round < 300; ++round) {
        const QString paragraph = randomParagraph(rng);
        // A resume point belongs to the text it was made from, so each paragraph starts with a new
        // one.
        InlineHtmlResume resume;
        int visible = 0;
        for (qsizetype end = 0; end < paragraph.size();) {
            // Grows by 1 to 12 characters, which may cut a marker, link or escape in the middle.
            end = std::min(paragraph.size(), end + 1 + qsizetype(rng.bounded(12)));
            // The ending goes only into this build's text and not into the paragraph, so the next
            // build sees it dropped or replaced. A resume point must not depend on it.
            const QString text = paragraph.left(end) + endings[qsizetype(rng.bounded(6))];
            RevealState reveal;
            if (GetParam().streaming) {
                reveal.streaming = true;
                reveal.prevContentLength = visible;
                reveal.elapsedMs = double(rng.bounded(400));
            }
            // Read before the build, because the build moves the point forward in the same object.
            const qsizetype from = resume.point.position;
            const InlineHtml grown = buildInlineHtml(text, {}, reveal, source, &resume);
            // The reference gets the same text, reveal and source but no resume state, so it is
            // built from the start.
            const InlineHtml fresh = buildInlineHtml(text, {}, reveal, source);
            ASSERT_EQ(grown.html, fresh.html) << text.toStdString() << "\nresumed at " << from;
            ASSERT_EQ(grown.visibleLength, fresh.visibleLength) << text.toStdString();
            ASSERT_EQ(grown.objects, fresh.objects) << text.toStdString();
            // Counts the characters skipped, and only where the text before the point is still the
            // paragraph's own.
            if (from > 0 && text.startsWith(QStringView(paragraph).left(from)))
                resumedFrom += from;
            visible = fresh.visibleLength;
        }
    }
    // The resume points are used: most of what is built again lies after them.
    EXPECT_GT(resumedFrom, 100000);
}

INSTANTIATE_TEST_SUITE_P(Reveal, InlineHtmlGrowth,
                         ::testing::Values(GrowthCase{"still", false, false},
                                           GrowthCase{"streaming", true, false},
                                           GrowthCase{"objects", false, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(InlineHtml, LinesThatLaterTextCanChangeAreNotResumedFrom)
{
    // An open code span, an unmatched bracket, a "<" before any ">": the next line can still change
    // the tokens before it.
    for (const QString &head : {u"a `b\n"_s, u"a [b\n"_s, u"a <b\n"_s, u"[x](https://a\n"_s}) {
        InlineHtmlResume resume;
        buildInlineHtml(QString(head + u"c"_s), {}, {}, nullptr, &resume);
        // -1 means that there is no point to resume from, so the next build starts at the
        // beginning.
        EXPECT_EQ(resume.point.position, -1) << head.toStdString();
    }
    InlineHtmlResume resume;
    // Here the code span, link and autolink are all closed before the newline, so the line is
    // settled. It takes up positions 0 to 32 with its newline, and the point is 33, where "f"
    // starts.
    buildInlineHtml(u"a `b` [c](https://d) <https://e>\nf"_s, {}, {}, nullptr, &resume);
    EXPECT_EQ(resume.point.position, 33);
}

} // namespace
