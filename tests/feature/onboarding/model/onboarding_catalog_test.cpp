// The setup's vocabulary: the flow, the goal category of a typed goal, the catalog's visual
// context, and the sentences and labels derived from the answers.
#include "feature/onboarding/model/emotional_onboarding.h"
#include "feature/onboarding/model/onboarding_catalog.h"
#include "feature/onboarding/model/onboarding_flow.h"

#include <gtest/gtest.h>

using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

TEST(OnboardingFlow, TwelveStepsAddressedByClampedPosition)
{
    EXPECT_EQ(OsvaraOnboardingFlow::steps().size(), 12);
    // Lookup takes either the enum or the text id. An unknown id gives -1, which callers must
    // check before passing it on, since at() clamps negative positions instead of refusing them.
    EXPECT_EQ(OsvaraOnboardingFlow::indexOf(OnboardingStepId::subscriptionReveal), 6);
    EXPECT_EQ(OsvaraOnboardingFlow::indexOf(u"timezone"_s), 9);
    EXPECT_EQ(OsvaraOnboardingFlow::indexOf(u"welcome"_s), -1);
    // Positions outside 0 to 11 are pulled to the nearest end: -4 gives the first step and 15 the
    // last.
    EXPECT_EQ(OsvaraOnboardingFlow::at(-4).continueLabel, u"Let’s count"_s);
    EXPECT_EQ(OsvaraOnboardingFlow::at(15).continueLabel, u"Count me in"_s);
    EXPECT_EQ(OsvaraOnboardingFlow::at(1).stepId(), u"preferred_name"_s);
    EXPECT_TRUE(OsvaraOnboardingFlow::at(1).takesFocus);
    EXPECT_FALSE(OsvaraOnboardingFlow::at(2).takesFocus);
}

struct CategoryCase {
    const char *name;
    QString text;
    QString category;
};

class GoalCategory : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(GoalCategory, TheFirstMatchingPatternDecides)
{
    EXPECT_EQ(OnboardingStartingPlan::categoryFor(GetParam().text), GetParam().category);
}

// The rows pin both the matching and its order. "Learn" holds the letters of "earn" and
// "Businesses" those of "business", yet neither counts, whereas "lead" does match inside "leader".
// Letter case is ignored. When two patterns fit, the earlier category wins: design before content
// for a book cover, content before business for posts that sell. Reordering the patterns would
// change these answers.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoalCategory,
    ::testing::Values(CategoryCase{"empty", u""_s, u"other"_s},
                      CategoryCase{"learnIsNotEarn", u"Learn piano"_s, u"other"_s},
                      CategoryCase{"wholeWordBusiness", u"Grow my business"_s, u"business"_s},
                      CategoryCase{"leaderContainsLead", u"Team leader training"_s, u"customers"_s},
                      CategoryCase{"pluralIsNotAWord", u"Businesses"_s, u"other"_s},
                      CategoryCase{"upperCase", u"MAKE MONEY"_s, u"business"_s},
                      CategoryCase{"designBeforeContent", u"Design a book cover"_s, u"design"_s},
                      CategoryCase{"everyday", u"Organize my week"_s, u"everyday"_s},
                      CategoryCase{"contentBeforeBusiness", u"Write posts to sell"_s, u"content"_s}),
    [](const auto &p) { return std::string(p.param.name); });

// Lookup by id is strict where the matching of typed goals is loose: "Design" with a capital finds
// nothing.
TEST(GoalCatalog, VisualContextNeedsTheExactIdAndCarriesTheVersion)
{
    const auto context = OsvaraOnboardingCatalog::visualContext(3, u"design"_s);
    ASSERT_TRUE(context.has_value());
    // The recommendation id joins version and goal id with a colon, so the same goal gets a
    // different id under another version.
    EXPECT_EQ(context->recommendationId(), u"3:design"_s);
    EXPECT_FALSE(OsvaraOnboardingCatalog::visualContext(3, u"Design"_s).has_value());
    EXPECT_EQ(OsvaraOnboardingCatalog::goals().first().id, u"content"_s);
    EXPECT_EQ(OnboardingStartingPlan::forGoal(u"Find new clients"_s).firstStep,
              u"Describe the person who needs your help."_s);
    // A goal that matches no category still yields a usable plan with a general first step, so
    // callers need not handle an absent plan.
    EXPECT_EQ(OnboardingStartingPlan::forGoal(u""_s).firstStep,
              u"Choose one small result you want to see."_s);
}

// The spend can arrive as a band id, an exact amount, both or neither; the rows fix which of them
// the sentence uses.
struct TitleCase {
    const char *name;
    std::optional<QString> spendId;
    std::optional<int> amount;
    std::optional<QString> countId;
    QString title;
};

class RevealTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(RevealTitle, ReadsTheAnswers)
{
    const auto &c = GetParam();
    EXPECT_EQ(EmotionalOnboarding::subscriptionRevealTitle(u"Ana"_s, c.spendId, c.amount, c.countId),
              c.title);
}

// An amount is multiplied by twelve: 150 gives $1,800, and 300, the top of the scale, gives $3,600
// with "at least". Without an amount the band stands in: under_20 takes its upper edge, 20 × 12 =
// $240 with "up to", and 100_200 its midpoint, 150 × 12 = $1,800. A count of none overrides even
// an amount of 250. With "unsure" or no answers there is no figure to show, so the sentence stays
// general.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevealTitle,
    ::testing::Values(
        TitleCase{"amount150", {}, 150, u"six_ten"_s, u"Ana, that’s about $1,800 a year on subscriptions."_s},
        TitleCase{
            "amount300", {}, 300, u"six_ten"_s, u"Ana, that’s at least $3,600 a year on subscriptions."_s},
        TitleCase{"countNone", u"over_200"_s, 250, u"none"_s,
                  u"Ana, you’re already avoiding subscription bills."_s},
        TitleCase{
            "amount0", {}, 0, u"one_two"_s, u"Ana, you’re spending nothing on subscriptions right now."_s},
        TitleCase{"idUnder20",
                  u"under_20"_s,
                  {},
                  u"one_two"_s,
                  u"Ana, that’s up to $240 a year on subscriptions."_s},
        TitleCase{
            "id100", u"100_200"_s, {}, u"one_two"_s, u"Ana, that’s about $1,800 a year on subscriptions."_s},
        TitleCase{
            "unsure", u"unsure"_s, {}, u"one_two"_s, u"Ana, those monthly subscription bills can add up."_s},
        TitleCase{"nothing", {}, {}, {}, u"Ana, those monthly subscription bills can add up."_s}),
    [](const auto &p) { return std::string(p.param.name); });

struct SubtitleCase {
    const char *name;
    std::optional<QString> countId;
    std::optional<QString> weeklyUseId;
    QString subtitle;
};

class RevealSubtitle : public ::testing::TestWithParam<SubtitleCase> {};

// Starts with a space because it is appended directly to the first sentence. The row for no
// subscriptions has its own ending and does not use it.
const QString credits =
    u" Osvara won’t add another subscription to your bills. Buy credits when you need them."_s;

TEST_P(RevealSubtitle, ReadsTheAnswers)
{
    EXPECT_EQ(EmotionalOnboarding::subscriptionRevealSubtitle(GetParam().countId, GetParam().weeklyUseId),
              GetParam().subtitle);
}

// The same weekly answer reads differently depending on the count: one_two out of one_two is
// simply stated, but out of three_five it becomes "barely used them". A count of none takes
// precedence over the weekly answer, so even "all" gets the line about keeping it that way. A
// missing weekly answer turns the sentence into a question.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevealSubtitle,
    ::testing::Values(
        SubtitleCase{"oneTwoOfOneTwo", u"one_two"_s, u"one_two"_s,
                     u"You used one or two last week."_s + credits},
        SubtitleCase{"oneTwoOfMore", u"three_five"_s, u"one_two"_s,
                     u"And you barely used them last week."_s + credits},
        SubtitleCase{"all", u"six_ten"_s, u"all"_s,
                     u"You used all your subscriptions last week."_s + credits},
        SubtitleCase{"none", u"six_ten"_s, u"none"_s, u"And you didn’t use any last week."_s + credits},
        SubtitleCase{"noAnswer", u"six_ten"_s, {}, u"How many did you actually use last week?"_s + credits},
        SubtitleCase{"noSubscriptions", u"none"_s, u"all"_s,
                     u"With Osvara, you can keep it that way. Buy credits when you need them."_s}),
    [](const auto &p) { return std::string(p.param.name); });

// Id and number describe the same answer at different precision, and either may be absent.
struct LabelCase {
    const char *name;
    std::optional<QString> id;
    std::optional<int> number;
    QString label;
};

class CountLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CountLabel, NumberFirstThenId)
{
    EXPECT_EQ(EmotionalOnboarding::revealArtworkCountLabel(GetParam().id, GetParam().number),
              GetParam().label);
}

// An exact number beats the id, so 19 shows as ×19 although its band is too_many. 20 is the top of
// the scale and gets a plus sign. With neither value the label is the same as for too_many.
INSTANTIATE_TEST_SUITE_P(Cases, CountLabel,
                         ::testing::Values(LabelCase{"n19", u"too_many"_s, 19, u"×19"_s},
                                           LabelCase{"n20", {}, 20, u"×20+"_s},
                                           LabelCase{"tooMany", u"too_many"_s, {}, u"×many"_s},
                                           LabelCase{"threeFive", u"three_five"_s, {}, u"×3–5"_s},
                                           LabelCase{"absent", {}, {}, u"×many"_s}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(RevealMonthlyLabel, AmountThenIdThenNone)
{
    // The exact amount wins over the band id, and 295 is still below the top, so it carries no
    // plus sign; 300 does.
    EXPECT_EQ(EmotionalOnboarding::revealArtworkMonthlyLabel(u"over_200"_s, 295), u"$295/mo"_s);
    EXPECT_EQ(EmotionalOnboarding::revealArtworkMonthlyLabel({}, 300), u"$300+/mo"_s);
    // A band without an amount shows its midpoint, 35 for 20 to 50, marked as approximate. The
    // lowest band shows its upper edge instead.
    EXPECT_EQ(EmotionalOnboarding::revealArtworkMonthlyLabel(u"20_50"_s, {}), u"~$35/mo"_s);
    EXPECT_EQ(EmotionalOnboarding::revealArtworkMonthlyLabel(u"under_20"_s, {}), u"<$20/mo"_s);
    // "unsure" and a missing answer give no label at all rather than a zero, because a zero would
    // claim that nothing is spent.
    EXPECT_FALSE(EmotionalOnboarding::revealArtworkMonthlyLabel(u"unsure"_s, {}).has_value());
    EXPECT_FALSE(EmotionalOnboarding::revealArtworkMonthlyLabel({}, {}).has_value());
}

struct YearlyCase {
    const char *name;
    int amount;
    QString line;
};

class YearlyLine : public ::testing::TestWithParam<YearlyCase> {};

TEST_P(YearlyLine, TwelveMonthsWithGroupedDigits)
{
    EXPECT_EQ(EmotionalOnboarding::yearlySpendLabel(GetParam().amount), GetParam().line);
}

// Zero has wording of its own. The others are multiplied by twelve, and the separator appears from
// four digits on: 5 × 12 = 60, 85 × 12 = 1,020. At 300 the plus sign tells that the real total may
// be higher than $3,600.
INSTANTIATE_TEST_SUITE_P(Cases, YearlyLine,
                         ::testing::Values(YearlyCase{"zero", 0, u"Nothing yet"_s},
                                           YearlyCase{"five", 5, u"That’s $60 a year"_s},
                                           YearlyCase{"eightyFive", 85, u"That’s $1,020 a year"_s},
                                           YearlyCase{"twoFifty", 250, u"That’s $3,000 a year"_s},
                                           YearlyCase{"threeHundred", 300, u"That’s $3,600+ a year"_s}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(AnswerNumbers, BandsAndRepresentatives)
{
    // The pairs sit on the edges of the bands, where an off-by-one would show: 2 and 3, 5 and 6,
    // 10 and 11 fall on different sides.
    const std::vector<std::pair<int, QString>> counts{
        {0, u"none"_s},       {1, u"one_two"_s},    {2, u"one_two"_s},
        {3, u"three_five"_s}, {5, u"three_five"_s}, {6, u"six_ten"_s},
        {10, u"six_ten"_s},   {11, u"too_many"_s},  {20, u"too_many"_s}};
    // The streamed value names the failing input, which the loop would otherwise hide.
    for (const auto &[n, band] : counts)
        EXPECT_EQ(EmotionalOnboarding::countBand(n), band) << n;
    // The lower edge belongs to the band: 19 is under_20 and 20 is already 20_50. An amount of 0
    // falls into under_20; there is no separate band for it.
    const std::vector<std::pair<int, QString>> spends{
        {0, u"under_20"_s},   {19, u"under_20"_s}, {20, u"20_50"_s},    {49, u"20_50"_s},
        {50, u"50_100"_s},    {99, u"50_100"_s},   {100, u"100_200"_s}, {199, u"100_200"_s},
        {200, u"over_200"_s}, {300, u"over_200"_s}};
    for (const auto &[a, band] : spends)
        EXPECT_EQ(EmotionalOnboarding::spendBand(a), band) << a;
    // Going from id back to number picks one representative: 4 as the middle of three to five, but
    // the maximum, 20, for too_many.
    EXPECT_EQ(EmotionalOnboarding::numberForSubscriptionCountId(u"three_five"_s), 4);
    EXPECT_EQ(EmotionalOnboarding::numberForSubscriptionCountId(u"too_many"_s), 20);
    // An unknown id gives no number. Returning 0 would be indistinguishable from the real answer
    // "none".
    EXPECT_FALSE(EmotionalOnboarding::numberForSubscriptionCountId(u"lots"_s).has_value());
    // The open-ended top band is treated as 200 to 300, hence 250.
    EXPECT_EQ(EmotionalOnboarding::midpointForMonthlySpendId(u"over_200"_s), 250);
    EXPECT_FALSE(EmotionalOnboarding::midpointForMonthlySpendId(u"unsure"_s).has_value());
    EXPECT_EQ(EmotionalOnboarding::formatUsd(1234567), u"1,234,567"_s);
    EXPECT_EQ(EmotionalOnboarding::formatUsd(240), u"240"_s);
}

} // namespace
