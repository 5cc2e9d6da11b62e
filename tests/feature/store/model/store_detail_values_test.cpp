// The values the detail pages draw from the store's records: the ratings summary and metrics, the
// purchase logo, the information table, the busy keys and a creator skill's record.
#include "feature/store/model/creator_skill_record.h"
#include "feature/store/model/purchase_item_logo.h"
#include "feature/store/model/ratings_summary.h"
#include "feature/store/model/service_about_information.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// The success check records a failure and does not end the helper, so value() runs either way.
// Pass only JSON that the catalog reader accepts. The JSON text is printed with a failed check
// because several tests share this helper.
ServicePack detailPack(const char *json)
{
    auto read = ServicePack::fromCatalogJson(object(json));
    EXPECT_TRUE(read.hasValue()) << json;
    return read.value();
}

// There is no result to check here. fromPayload hands back a page directly, so absent or odd
// fields show up as values in the page, and the tests below look at those.
AgentReviewPage reviewPage(const char *json)
{
    return AgentReviewPage::fromPayload(object(json));
}

// One payload feeds two wordings. The count line keeps the full number, 1500, while the metrics
// label shortens it to 1.5K. Zero is plural in the line but has words of its own in the label, and
// one is singular in both.
TEST(RatingsSummary, CountsFollowTheTotalInEachForm)
{
    struct Case {
        const char *json;
        const char16_t *line;
        const char16_t *label;
    };
    const Case cases[] = {
        {R"({"metrics":{"ratingAverage":4,"ratingCount":1}})", u"1 rating", u"1 RATING"},
        {R"({"metrics":{"ratingAverage":4.5,"ratingCount":1500}})", u"1500 ratings", u"1.5K RATINGS"},
        {R"({"metrics":{"ratingCount":0}})", u"0 ratings", u"NO RATINGS"},
    };
    for (const Case &c : cases) {
        const AgentReviewPage page = reviewPage(c.json);
        EXPECT_EQ(RatingsSummary::of(page).countLine, QString::fromUtf16(c.line)) << c.json;
        EXPECT_EQ(RatingsSummary::metricsOf(page.metrics).ratingLabel, QString::fromUtf16(c.label)) << c.json;
    }
}

// Feeds values outside their ranges on purpose: an average of 7.5 is shown as 5.0, nine votes
// against a rating count of two still fill the bar only to 1.0, and a negative vote count becomes
// zero.
TEST(RatingsSummary, ClampsAveragesStarsAndBars)
{
    const AgentReviewPage page = reviewPage(
        R"({"metrics":{"ratingAverage":7.5,"ratingCount":2},"distribution":{"5":9,"1":-3},
            "reviews":[{"id":"a","rating":9,"reviewer":{"firstName":"Ada"}},{"id":"b","rating":-2}]})");
    const RatingsSummary s = RatingsSummary::of(page);
    EXPECT_EQ(s.averageText, u"5.0"_s);
    // An assertion that stops the test, because the rows are indexed next and a short list would
    // be read past its end.
    ASSERT_EQ(s.rows.size(), 5);
    EXPECT_EQ(s.rows[0].stars, 5);
    EXPECT_DOUBLE_EQ(s.rows[0].fraction, 1.0);
    // Rows run from five stars down, so the row for n stars sits at index 5 - n. Index 4 is the
    // one-star row, whose -3 is raised to 0.
    EXPECT_EQ(s.rows[4].count, 0);
    ASSERT_EQ(s.reviews.size(), 2);
    // A rating of 9 fills all five stars and the next review's -2 fills none, so the line keeps
    // five signs whatever the rating.
    EXPECT_EQ(s.reviews[0].starsLine, u"★★★★★"_s);
    EXPECT_EQ(s.reviews[1].starsLine, u"☆☆☆☆☆"_s);
    // Review b carries no reviewer, so a stand-by name is used.
    EXPECT_EQ(s.reviews[1].name, u"Osvara user"_s);
    EXPECT_EQ(RatingsSummary::starsLine(3), u"★★★☆☆"_s);
    // Without an average the text is a dash, which keeps "not rated" apart from a real average of
    // 0.0.
    EXPECT_EQ(RatingsSummary::of(reviewPage(R"({"metrics":{}})")).averageText, u"—"_s);
}

// An address is drawn only when its scheme is http or https and it names a host. Otherwise the
// image address stays empty and the initial is what remains to show.
TEST(PurchaseItemLogo, DrawsOnlyWebAddressesWithAHost)
{
    struct Case {
        const char *name;
        QString address;
        bool picture;
        // Decided by the ending of the path, ignoring case and the query: a.SVG?x=1 is a vector,
        // a.png?f=.svg is not.
        bool vector;
    };
    const Case cases[] = {
        {"ftp", u"ftp://cdn.test/a.png"_s, false, false},
        {"hostless", u"https:///a.png"_s, false, false},
        {"relative", u"/logos/a.png"_s, false, false},
        {"raster", u"https://cdn.test/a.png"_s, true, false},
        {"vectorWithQuery", u"https://cdn.test/a.SVG?x=1"_s, true, true},
        {"svgOnlyInQuery", u"http://cdn.test/a.png?f=.svg"_s, true, false},
    };
    for (const Case &c : cases) {
        // The title has leading blanks in each case, so the initial must come from the trimmed
        // text, in upper case, whether or not a picture is found.
        const PurchaseItemLogo logo = PurchaseItemLogo::of(u"  notes"_s, c.address);
        EXPECT_EQ(!logo.imageUrl.isEmpty(), c.picture) << c.name;
        EXPECT_EQ(logo.vector, c.vector) << c.name;
        EXPECT_EQ(logo.initial, u"N"_s) << c.name;
    }
    // A title of blanks alone has no first letter, so a fixed O is used.
    EXPECT_EQ(PurchaseItemLogo::of(u"  "_s, QString()).initial, u"O"_s);
}

TEST(ServiceAboutInformation, VersionUpdateAndCreator)
{
    // Four different versions are given so that the result shows which one wins: the active
    // runtime version, trimmed, comes before the installed, latest and manifest ones.
    const ServicePack running = detailPack(R"({"manifest":{"id":"a","name":"A","version":"1.0.0"},
        "activeRuntimeVersion":" 1.2.0 ","installedVersion":"1.1.0","hasUpdate":true,"latestVersion":"2.0.0"})");
    EXPECT_EQ(ServiceAboutInformation::displayVersion(running), u"1.2.0"_s);
    const ServiceAboutInformation info = ServiceAboutInformation::of(running);
    EXPECT_EQ(info.availableUpdate, u"2.0.0"_s);
    // Neither a creator name nor a category is in this record, so both values here are the
    // defaults.
    EXPECT_EQ(info.creator, u"Osvara"_s);
    EXPECT_EQ(info.category, u"General"_s);
    const ServicePack installed =
        detailPack(R"({"manifest":{"id":"a","name":"A","version":"1.0.0","category":"deep_research"},
        "activeRuntimeVersion":"  ","installedVersion":"1.1.0","creatorName":"Ada"})");
    // A blank active version counts as absent, so the installed one is next in line. The last pack
    // has neither and falls back to the manifest's version.
    EXPECT_EQ(ServiceAboutInformation::displayVersion(installed), u"1.1.0"_s);
    EXPECT_EQ(ServiceAboutInformation::of(installed).availableUpdate, QString());
    EXPECT_EQ(ServiceAboutInformation::of(installed).creator, u"Ada"_s);
    // The category key is turned into a title: underscores become spaces and each word gets a
    // capital.
    EXPECT_EQ(ServiceAboutInformation::of(installed).category, u"Deep Research"_s);
    const ServicePack latest = detailPack(R"({"manifest":{"id":"a","name":"A","version":"3.0.0"}})");
    EXPECT_EQ(ServiceAboutInformation::displayVersion(latest), u"3.0.0"_s);
}

// A busy key is one string that holds either a provider with its id or the authorisation mark.
// Blanks around the key and after the provider prefix are trimmed, and an absent key matches
// neither form.
TEST(DetailBusyKeys, NameTheProviderOrTheAuthorisation)
{
    EXPECT_EQ(providerBusyId(u"provider:  id "_s), u"id"_s);
    EXPECT_EQ(providerBusyId(u"  provider:gmail"_s), u"gmail"_s);
    EXPECT_FALSE(providerBusyId(u"auth:"_s));
    EXPECT_FALSE(providerBusyId(u"toggle"_s));
    EXPECT_FALSE(providerBusyId(std::nullopt));
    EXPECT_TRUE(isAuthBusyKey(u" auth:"_s));
    // The mark counts only at the start of the key, so a provider whose id happens to be "auth:"
    // is not taken for an authorisation.
    EXPECT_FALSE(isAuthBusyKey(u"provider:auth:"_s));
    EXPECT_FALSE(isAuthBusyKey(std::nullopt));
}

// Fields of the wrong type must not make the read fail; each falls back or is skipped on its own.
// The second half passes the same record on to a review page and then to the ratings summary.
TEST(CreatorSkillRecord, ReadsLenientlyAndFeedsTheRatings)
{
    const CreatorSkillRecord r = CreatorSkillRecord::fromJson(object(
        R"({"title":"Brief","priceCents":"500","priceCredits":50.9,"coverUrl":"https://cdn.test/c.png",
            "examples":["  one ",3,"",{"a":1},"two"],"version":"7","ownerCount":12,
            "showcase":[{"prompt":"p","mediaUrl":"https://x.test/1.png","mediaType":"image"},
                        {"prompt":"p","mediaUrl":"http://x.test/2.png","mediaType":"image"},
                        {"prompt":"p","mediaUrl":"https://x.test/3.png","mediaType":"image"},
                        {"prompt":"p","mediaUrl":"https://x.test/4.mp4","mediaType":"video"},
                        {"prompt":"p","mediaUrl":"https://x.test/5.png","mediaType":"image"}],
            "review":{"average":4.5,"ratingCount":4,"distribution":[3,"x",1,0,0,9],
                      "reviews":[{"id":"r1","rating":4,"text":"Good"},{"id":"r2","reviewer":{"name":" Mira "}}]}})"));
    // A number written as a string is not converted, so the price falls to 0 and the version below
    // to 1. A real fraction is cut, not rounded: 50.9 gives 50.
    EXPECT_EQ(r.priceCents, 0);
    EXPECT_EQ(r.priceCredits, 50);
    EXPECT_EQ(r.version, 1);
    // No logo address is given, so the cover picture stands in.
    EXPECT_EQ(r.logoUrl, u"https://cdn.test/c.png"_s);
    // Only strings with text in them stay, trimmed and in their order.
    EXPECT_EQ(r.examples, (QStringList{u"one"_s, u"two"_s}));
    // Pins only how many of the five entries stay, not which.
    EXPECT_EQ(r.showcase.size(), 3);
    EXPECT_EQ(r.category, u"Productivity"_s);
    EXPECT_EQ(r.creatorName, u"Creator"_s);
    // The list has exactly five places, with index 0 for one star. The string becomes 0 in its
    // place, so later counts do not shift, and the sixth entry is dropped.
    EXPECT_EQ(r.distribution, (QList<qint64>{3, 0, 1, 0, 0}));
    ASSERT_EQ(r.reviews.size(), 2);
    EXPECT_EQ(r.reviews[0].reviewer.firstName, u"Osvara user"_s);
    EXPECT_EQ(r.reviews[1].reviewer.firstName, u"Mira"_s);
    // Passing false yields a page that refuses a rating and says why. The record's list becomes a
    // map keyed by stars, so index 0 is read back under key 1.
    const AgentReviewPage page = r.reviewPage(false, std::nullopt);
    EXPECT_EQ(page.distribution.value(1), 3);
    EXPECT_EQ(page.distribution.value(2), 0);
    EXPECT_EQ(page.distribution.value(3), 1);
    EXPECT_EQ(page.metrics.installCount(), 12);
    EXPECT_EQ(page.eligibilityMessage, u"Own this skill to rate it."_s);
    EXPECT_FALSE(page.canRate);
    const RatingsSummary summary = RatingsSummary::of(page);
    // The order turns round here: list index i becomes star i + 1 and then row 4 - i. The three
    // one-star votes from index 0 land in row 4, while index 2 stays in row 2.
    EXPECT_EQ(summary.rows[4].count, 3);
    EXPECT_EQ(summary.rows[2].count, 1);
}

// Heading lines vanish whole, marks go but their words stay, and line breaks and runs of blanks
// shrink to one space. When nothing is left, the summary passed as second argument is returned.
TEST(CreatorSkillRecord, PlainDetailsDropHeadingsAndMarks)
{
    struct Case {
        const char *name;
        QString markdown;
        QString plain;
    };
    // Up to three leading spaces still make a heading, as in Markdown. With four the line is
    // ordinary text, so its hash stays and only the indent goes.
    const Case cases[] = {
        {"headingThenMarks", u"# Title\nWrite **bold** and _under_ words.\n"_s,
         u"Write bold and under words."_s},
        {"indentedHeadingsAndCode", u"   ### Deep\n`code`  and\n\nmore\n## End"_s, u"code and more"_s},
        {"fourSpacesIsNoHeading", u"    # kept"_s, u"# kept"_s},
        {"onlyHeadings", u"# A\n## B"_s, u"the summary"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CreatorSkillRecord::plainDetails(c.markdown, u"the summary"_s), c.plain) << c.name;
}

} // namespace
