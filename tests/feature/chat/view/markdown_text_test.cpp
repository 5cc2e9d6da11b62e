/*
 * Tests the text helpers behind the chat's markdown views: cleaning a text for display, deciding
 * which links may open, trimming mailto links, telling whether a link's text names its host, and
 * finding links and pictures in a text. The helpers are plain calls from input to result and the
 * tests share no state, so they can run in any order. Three groups are tables: a struct holds one
 * row, a parameterized test checks it, and the rows stand in the instantiation below it. A new
 * rule there needs just a new row.
 */
#include "feature/chat/view/markdown_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

// The pointers refer to string literals, which live as long as the program, so rows can be copied
// freely. fromUtf16 reads each up to its terminating zero.
struct SanitizeCase {
    const char16_t *in;
    // True means the text is still growing, so its last line may be unfinished; false means it is
    // final.
    bool streaming;
    const char16_t *out;
    // Printed when a row fails, because the generated test name carries just the row's index.
    const char *name;
};

class Sanitize : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(Sanitize, CleansTheText)
{
    const auto c = GetParam();
    EXPECT_EQ(sanitizeMarkdownText(QString::fromUtf16(c.in), c.streaming), QString::fromUtf16(c.out))
        << c.name;
}

// A bad picture line is replaced whole, so the word after b.png goes too. While streaming, the
// last line is spared as long as its destination can still become a web address: "htt" may grow
// into https and stays, "f" cannot and is replaced at once. The same unclosed https line is
// replaced once the text is final. A code span is unwrapped when the address fills it exactly; a
// space in front or inside leaves it a span.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sanitize,
    ::testing::Values(
        SanitizeCase{u"see `https://a.com/x`", false, u"see https://a.com/x", "url code span unwrapped"},
        SanitizeCase{u"`https://a.com x` and ` https://a.com` and `ftp://a.com`", false,
                     u"`https://a.com x` and ` https://a.com` and `ftp://a.com`", "other spans stay"},
        SanitizeCase{u"![a](img/x.png)\n![b](https://a.com/b.png) more\n![c](data:image/png;base64,xx)",
                     false, u"Image unavailable\nImage unavailable\nImage unavailable", "bad image lines"},
        SanitizeCase{u"```\n![a](x.png)\n```", false, u"```\n![a](x.png)\n```", "fenced image untouched"},
        SanitizeCase{u"ok\n![a](https://a.co", true, u"ok\n![a](https://a.co", "streaming last line spared"},
        SanitizeCase{u"ok\n![a](https://a.co", false, u"ok\nImage unavailable", "final last line replaced"},
        SanitizeCase{u"ok\n![a](htt", true, u"ok\n![a](htt", "streaming scheme on its way spared"},
        SanitizeCase{u"ok\n![a", true, u"ok\n![a", "streaming alt text spared"},
        SanitizeCase{u"ok\n![a](file:///etc/x.png", true, u"ok\nImage unavailable",
                     "streaming local picture replaced"},
        SanitizeCase{u"ok\n![a](data:image/png;base64,AA", true, u"ok\nImage unavailable",
                     "streaming data picture replaced"},
        SanitizeCase{u"ok\n![a](f", true, u"ok\nImage unavailable", "streaming other scheme replaced"},
        SanitizeCase{u"![t](https://a.com/t.png \"T\")", false, u"![t](https://a.com/t.png \"T\")",
                     "titled image kept"}));

// One address with two expected answers, because links typed by the user and links in an answer
// follow different policies.
struct LinkCase {
    const char16_t *url;
    bool user;
    bool answer;
};

class LinkPolicy : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkPolicy, OpensOnlySafeSchemes)
{
    const auto c = GetParam();
    // StrictMode rejects malformed addresses, where the default tolerant parse would try to repair
    // them.
    const QUrl url(QString::fromUtf16(c.url), QUrl::StrictMode);
    EXPECT_EQ(isSafeUserLink(url), c.user) << QString::fromUtf16(c.url).toStdString();
    EXPECT_EQ(isSafeAnswerLink(url), c.answer) << QString::fromUtf16(c.url).toStdString();
}

// The tel row is the one where the policies differ: a user's link may dial, an answer's may not.
// An accepted scheme is not enough by itself: https without a host and mailto without a recipient
// fail both. Upper-case HTTP passes, since QUrl lower-cases the scheme.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkPolicy,
    ::testing::Values(LinkCase{u"https://example.com/a", true, true},
                      LinkCase{u"HTTP://example.com", true, true}, LinkCase{u"https:///nohost", false, false},
                      LinkCase{u"mailto:a@b.c", true, true}, LinkCase{u"mailto:", false, false},
                      LinkCase{u"tel:+123", true, false}, LinkCase{u"javascript:alert(1)", false, false},
                      LinkCase{u"file:///etc/passwd", false, false},
                      LinkCase{u"rillmark:incomplete-link", false, false},
                      LinkCase{u"osvara://settings", false, false}));

TEST(OutgoingLink, MailtoKeepsOnlyRecipientsAndTheFourFields)
{
    // Field names match in any letter case and keep their spelling, so "Subject=Hi" stays as
    // written while bcc is dropped. When no field survives, the question mark goes as well. A link
    // that is not mailto keeps its whole query.
    const struct {
        const char16_t *given;
        const char16_t *sent;
    } cases[] = {
        {u"mailto:a@b.c?subject=Hi&body=Yo", u"mailto:a@b.c?subject=Hi&body=Yo"},
        {u"mailto:a@b.c?bcc=spy@x.y&attach=/etc/passwd&Subject=Hi", u"mailto:a@b.c?Subject=Hi"},
        {u"mailto:a@b.c?cc=c@d.e&to=e@f.g&x-handler=run", u"mailto:a@b.c?cc=c@d.e&to=e@f.g"},
        {u"mailto:a@b.c?attachment=~/.ssh/id_rsa", u"mailto:a@b.c"},
        {u"https://a.com/?attach=x", u"https://a.com/?attach=x"},
    };
    // The comparison is on the encoded string, so the order of the kept fields counts too.
    for (const auto &c : cases)
        EXPECT_EQ(outgoingLink(QUrl(QString::fromUtf16(c.given))).toString(QUrl::FullyEncoded),
                  QString::fromUtf16(c.sent))
            << QString::fromUtf16(c.given).toStdString();
}

TEST(SourceCitation, NameMustMatchTheHost)
{
    const QUrl planet(u"https://www.dailyplanet.com/story"_s);
    EXPECT_TRUE(isSourceCitation(u"The Daily Planet News"_s, planet));
    // A partial match is enough: the name key "dailyplanet" and the host key "dailexample" share
    // their first four characters.
    EXPECT_TRUE(isSourceCitation(u"The Daily Planet News"_s, QUrl(u"https://dail.example"_s)));
    EXPECT_FALSE(isSourceCitation(u"The Daily Planet News"_s, QUrl(u"https://other.com"_s)));
    EXPECT_FALSE(isSourceCitation(u"click here"_s, planet));
    EXPECT_TRUE(isSourceCitation(u"click here"_s, QUrl(u"https://clickhere.io"_s)));
    // A key of 31 characters is refused although the host begins with the same run of letters.
    EXPECT_FALSE(isSourceCitation(QString(31, u'a'), QUrl(u"https://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com"_s)));
    // Two characters are too few to name a host, even on an exact match.
    EXPECT_FALSE(isSourceCitation(u"AB"_s, QUrl(u"https://ab.com"_s)));
}

struct CitationCase {
    const char16_t *text;
    const char16_t *url;
    // Whether the link text should pass as a citation of its host. The rows below fix the limits:
    // "clickhere" matches clicks.example but not cli.example, which shares three letters, and 30
    // characters pass where 31 do not.
    bool chip;
};

class Citation : public ::testing::TestWithParam<CitationCase> {};

TEST_P(Citation, ChipOnlyWhenTheTextNamesTheHost)
{
    const auto c = GetParam();
    EXPECT_EQ(isSourceCitation(QString::fromUtf16(c.text), QUrl(QString::fromUtf16(c.url), QUrl::StrictMode)),
              c.chip)
        << QString::fromUtf16(c.text).toStdString() << " -> " << QString::fromUtf16(c.url).toStdString();
}

// Name key: lower case, no leading "the", no whole words news/newspapers/media, letters and digits
// only. Host key: lower case, no "www.", letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, Citation,
    ::testing::Values(CitationCase{u"The Daily Planet News", u"https://dailyplanet.example/story", true},
                      CitationCase{u"The Daily Planet News", u"https://www.daily-planet.com/a", true},
                      CitationCase{u"The Daily Planet News", u"https://dailyglobe.example", true},
                      CitationCase{u"The Daily Planet News", u"https://planet.example", false},
                      CitationCase{u"click here", u"https://dailyplanet.example/more", false},
                      CitationCase{u"click here", u"https://news.clickhere.io", true},
                      CitationCase{u"click here", u"https://clicks.example", true},
                      CitationCase{u"click here", u"https://cli.example", false},
                      CitationCase{u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                   u"https://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com", false},
                      CitationCase{u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                   u"https://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com", true},
                      CitationCase{u"  BBC  ", u"https://www.bbc.co.uk/news", true},
                      CitationCase{u"AB", u"https://ab.com", false},
                      CitationCase{u"The AB", u"https://ab.com", false},
                      CitationCase{u"The Guardian", u"https://www.theguardian.com/x", true},
                      CitationCase{u"Reuters Media", u"https://reuters.com", true},
                      CitationCase{u"Newsweek", u"https://newsweek.com", true},
                      CitationCase{u"   ", u"https://example.com", false},
                      CitationCase{u"Example", u"ftp://example.com", false},
                      CitationCase{u"Example", u"mailto:example@example.com", false},
                      CitationCase{u"Example", u"HTTPS://EXAMPLE.COM", true}));

TEST(StandaloneLinkBlocks, LinkLinesAndSourcePairs)
{
    const QString text =
        u"Intro\nhttps://a.com/x\n- Source: Planet\nLink: https://b.com\nLink: https://c.com/?q=1\nend"_s;
    // Four lines give three blocks: the Source line and the Link line right under it join into
    // one, labelled "Planet", and the second Link line stands alone.
    const auto blocks = extractStandaloneLinkBlocks(text);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].url, u"https://a.com/x"_s);
    EXPECT_EQ(blocks[0].start, 6);
    // The end lies past the line break: the address takes offsets 6 to 20, the break is 21, so the
    // next line starts at 22.
    EXPECT_EQ(blocks[0].end, 22);
    EXPECT_EQ(blocks[1].label, u"Planet"_s);
    EXPECT_EQ(blocks[1].indent, 28);
    EXPECT_EQ(blocks[2].url, u"https://c.com/?q=1"_s);
}

TEST(LinkPreviewTargets, DistinctLinksInTextOrder)
{
    const QString text = u"See [Docs](https://a.com/d) and https://b.com/x. Again https://a.com/d, end"_s;
    // The full stop and the comma after the bare addresses are not part of them. Without its comma
    // the last address equals the first one, so it adds no third target, and the first keeps its
    // label.
    const auto targets = extractLinkPreviewTargets(text);
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].label, u"Docs"_s);
    EXPECT_EQ(targets[1].url, u"https://b.com/x"_s);
    EXPECT_FALSE(targets[1].label);
}

TEST(MarkdownImageUrls, KeepsOrderAndRepeats)
{
    // The repeated address is listed twice, so entries keep pace with the pictures in the text. An
    // empty alt text does not matter, but the ftp picture is left out.
    EXPECT_EQ(markdownImageUrls(
                  u"![a](https://x/1.png) ![b](https://x/2.png) ![](https://x/1.png) ![c](ftp://x)"_s),
              (QStringList{u"https://x/1.png"_s, u"https://x/2.png"_s, u"https://x/1.png"_s}));
}

} // namespace
