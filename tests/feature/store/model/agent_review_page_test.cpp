// The review reply's records: distribution, whole-number ratings, the default author, cursors,
// the viewer block and the writes flag.
#include "feature/store/model/agent_review_page.h"
#include "feature/store/model/catalog_rating_sheet_state.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// Parses the JSON text and reads it as a page, so each test can show its input inline.
AgentReviewPage page(const char *json)
{
    return AgentReviewPage::fromPayload(object(json));
}

TEST(AgentReviewPage, DistributionHasFiveStarsOnlyWhenAnObjectCame)
{
    // The text "2" counts as 2, the key 6 is dropped as outside 1 to 5, and 4.0 counts as 0. Stars
    // 2 and 3 were not sent and are filled with 0.
    const QMap<int, int> expected{{1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 3}};
    EXPECT_EQ(page(R"({"distribution":{"5":3,"1":"2","6":9,"4":4.0}})").distribution, expected);
    EXPECT_TRUE(page(R"({})").distribution.isEmpty());
    // A list is treated like a missing distribution: the map stays empty instead of holding five
    // zeros, so the two cases can be told apart.
    EXPECT_TRUE(page(R"({"distribution":[1,2]})").distribution.isEmpty());
}

TEST(AgentReviewPage, ReviewsReadRatingsAsWholeNumbersAndDefaultTheirAuthor)
{
    // The bare 7 is not an object and is skipped, so four entries give three reviews and the third
    // entry is found at index 1.
    const AgentReviewPage p = page(R"({"reviews":[
        {"id":"a","rating":4.0,"text":" kept ","reviewer":{"firstName":"  Ann ","avatarUrl":" http://a "},"isMine":"true"},
        7,
        {"id":3,"rating":"4","reviewer":"Bob","isMine":true},
        {"rating":5,"reviewer":{"avatarUrl":null}}]})");
    ASSERT_EQ(p.reviews.size(), 3);
    // A rating written as 4.0 reads as 0, while the text "4" in the next review reads as 4.
    EXPECT_EQ(p.reviews[0].rating, 0);
    // The review text keeps its spaces, whereas the reviewer's name and picture address are
    // trimmed.
    EXPECT_EQ(p.reviews[0].text, u" kept "_s);
    EXPECT_EQ(p.reviews[0].reviewer.firstName, u"Ann"_s);
    EXPECT_EQ(p.reviews[0].reviewer.avatarUrl, u"http://a"_s);
    // Only a JSON true marks a review as the viewer's own; the text "true" does not.
    EXPECT_FALSE(p.reviews[0].isMine);
    EXPECT_EQ(p.reviews[1].id, u"3"_s);
    EXPECT_EQ(p.reviews[1].rating, 4);
    // A reviewer given as plain text is not an object, so "Bob" is ignored and the default name is
    // used.
    EXPECT_EQ(p.reviews[1].reviewer.firstName, u"Osvara user"_s);
    EXPECT_TRUE(p.reviews[1].isMine);
    EXPECT_EQ(p.reviews[2].id, u""_s);
    EXPECT_EQ(p.reviews[2].reviewer.firstName, u"Osvara user"_s);
    EXPECT_EQ(p.reviews[2].reviewer.avatarUrl, u""_s);
}

TEST(AgentReviewPage, CursorsBlankOrKeptUntrimmed)
{
    // Trimming only decides whether a cursor is blank. One with content is kept exactly as sent,
    // leading space included, so that it can be returned unchanged.
    EXPECT_EQ(page(R"({"nextCursor":" abc"})").nextCursor, std::optional<QString>(u" abc"_s));
    EXPECT_FALSE(page(R"({"nextCursor":"   "})").nextCursor);
    EXPECT_FALSE(page(R"({"nextCursor":null})").nextCursor);
    EXPECT_EQ(page(R"({"nextCursor":20})").nextCursor, std::optional<QString>(u"20"_s));
}

TEST(AgentReviewPage, ViewerAndWritesFlags)
{
    // A viewer that is not an object leaves the whole block at its defaults, and the text "false"
    // does not switch writes off. Only a JSON false does, as the second page shows.
    const AgentReviewPage none = page(R"({"viewer":"x","writesEnabled":"false"})");
    EXPECT_FALSE(none.canRate);
    EXPECT_FALSE(none.shouldPrompt);
    EXPECT_EQ(none.eligibilityMessage, u""_s);
    EXPECT_FALSE(none.currentReview);
    EXPECT_TRUE(none.writesEnabled);
    EXPECT_EQ(none.metrics.ratingCount(), 0);
    EXPECT_FALSE(none.metrics.ratingAverage());

    const AgentReviewPage full =
        page(R"({"writesEnabled":false,"metrics":{"ratingAverage":4.5,"ratingCount":45},
        "viewer":{"canRate":true,"shouldPrompt":true,"eligibilityMessage":" Use it first ",
                  "currentReview":{"id":"mine","rating":5}}})");
    EXPECT_TRUE(full.canRate);
    EXPECT_TRUE(full.shouldPrompt);
    EXPECT_EQ(full.eligibilityMessage, u" Use it first "_s);
    ASSERT_TRUE(full.currentReview);
    EXPECT_EQ(full.currentReview->rating, 5);
    EXPECT_FALSE(full.writesEnabled);
    EXPECT_EQ(full.metrics.ratingCount(), 45);

    // Only the reviews are replaced: the payload had none, so the copy has one and differs from
    // its source, while the viewer's own review carries over.
    const AgentReviewPage other = full.copyWith({AgentReview{}});
    EXPECT_EQ(other.reviews.size(), 1);
    EXPECT_EQ(other.currentReview, full.currentReview);
    EXPECT_FALSE(other == full);
}

TEST(CatalogRatingSheetState, StarsWordsAndATextOfAtMost500Characters)
{
    // A rating of 0 means nothing is chosen yet, which blocks saving. The last argument is the
    // noun used in the title and subtitle.
    CatalogRatingSheetState sheet(0, QString(), u"agent"_s);
    EXPECT_EQ(sheet.title(), u"Rate this agent"_s);
    EXPECT_EQ(sheet.subtitle(), u"Help others know if this agent did the job well."_s);
    EXPECT_EQ(sheet.starWord(), u"Tap a star to rate"_s);
    EXPECT_FALSE(sheet.canSave());
    // A star outside the range is ignored rather than clamped, so the selection stays 0 and does
    // not become 5.
    sheet.select(6);
    EXPECT_EQ(sheet.selected(), 0);
    sheet.select(4);
    EXPECT_EQ(sheet.starWord(), u"Very good"_s);
    EXPECT_TRUE(sheet.canSave());
    sheet.setText(QString(501, u'a'));
    EXPECT_EQ(sheet.text().size(), 500);
    sheet.setText(QString(499, u'a') + u"😀"_s); // the pair would straddle the limit
    // The emoji takes two UTF-16 units, making 501. Cutting at 500 would leave half a pair, so the
    // whole emoji is dropped and 499 remain.
    EXPECT_EQ(sheet.text().size(), 499);
    // An existing rating opens with its stars and text already filled in, and the text is not
    // trimmed.
    CatalogRatingSheetState edit(5, u"  kept as typed "_s, u"skill"_s);
    EXPECT_EQ(edit.selected(), 5);
    EXPECT_EQ(edit.text(), u"  kept as typed "_s);
    EXPECT_EQ(edit.starWord(), u"Excellent"_s);
    EXPECT_EQ(edit.title(), u"Rate this skill"_s);
}

} // namespace
