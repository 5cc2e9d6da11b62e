// A skill logo's initials and image rule, and the skill page's route argument as the route table
// reads it.
#include "core/routes/route_generator.h"
#include "core/routes/route_keys.h"
#include "feature/store/model/creator_skill_detail_route_args.h"
#include "feature/store/model/prompt_logo_rule.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;

namespace {

// One title and the initials expected for it.
struct InitialsCase {
    QString title;
    QString initials;
};

class PromptLogoInitials : public ::testing::TestWithParam<InitialsCase> {};

// Runs once for each title in the list below, so a new rule for initials needs only another entry
// there.
TEST_P(PromptLogoInitials, AreTheFirstLettersOfTheFirstTwoWords)
{
    EXPECT_EQ(promptLogoInitials(GetParam().title), GetParam().initials);
}

// Runs of spaces and tabs separate words, so the padded three-word title gives DP and its third
// word is ignored. A title with no words falls back to P, and a single word gives one letter.
// Digits and signs count as first characters, as in 3M and #F, and accented letters are
// upper-cased too.
INSTANTIATE_TEST_SUITE_P(Titles, PromptLogoInitials,
                         ::testing::Values(InitialsCase{u"  data   pipeline \t tools  "_s, u"DP"_s},
                                           InitialsCase{u""_s, u"P"_s}, InitialsCase{u"   \n "_s, u"P"_s},
                                           InitialsCase{u"writer"_s, u"W"_s},
                                           InitialsCase{u"3d models"_s, u"3M"_s},
                                           InitialsCase{u"#tags for posts"_s, u"#F"_s},
                                           InitialsCase{u"élan vital"_s, u"ÉV"_s},
                                           // A letter with a combining mark is one character.
                                           InitialsCase{u"e\u0301cole normale"_s, u"E\u0301N"_s}));

// The scheme decides, and it is matched in lower case only, so the HTTPS address in capitals is
// refused along with ftp, relative paths and empty text.
TEST(PromptLogoImage, OnlyHttpAddressesAreLoaded)
{
    EXPECT_TRUE(promptLogoLoadsImage(u"https://cdn.example/logo.png"_s));
    EXPECT_TRUE(promptLogoLoadsImage(u"http://cdn.example/logo.png"_s));
    EXPECT_FALSE(promptLogoLoadsImage(u"ftp://cdn.example/logo.png"_s));
    EXPECT_FALSE(promptLogoLoadsImage(u"logos/a.png"_s));
    EXPECT_FALSE(promptLogoLoadsImage(u"HTTPS://cdn.example/logo.png"_s));
    EXPECT_FALSE(promptLogoLoadsImage(u""_s));
}

class SkillRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::RouteHooks hooks;
        // The generator does not know the argument type itself. It calls this hook to turn a
        // route's argument into an id and an optional record.
        hooks.creatorSkillDetail = &CreatorSkillDetailRouteArgs::read;
        table = core::RouteGenerator(std::move(hooks));
    }
    // Default-built without hooks and replaced in SetUp, so each test gets a table that can read
    // skill arguments.
    core::RouteGenerator table;
};

TEST_F(SkillRoute, TheArgumentGivesItsIdAndRecord)
{
    const QVariantMap record{{u"id"_s, u"s-1"_s}, {u"title"_s, u"Inbox triage"_s}};
    // The arguments travel as a QVariant, as they would through navigation, so this covers
    // wrapping and reading back together.
    const auto r = table.generateRoute(
        {core::routes::creatorPromptDetail, CreatorSkillDetailRouteArgs(u"s-1"_s, record).toVariant()});
    EXPECT_EQ(r.page, u"CreatorPromptDetailPage"_s);
    EXPECT_EQ(r.properties.value(u"promptId"_s).toString(), u"s-1"_s);
    // The whole record is passed on, not just the id, so the page can use its title.
    EXPECT_EQ(r.properties.value(u"item"_s).toMap(), record);
}

TEST_F(SkillRoute, WithoutARecordTheItemIsAbsent)
{
    const auto r = table.generateRoute(
        {core::routes::creatorPromptDetail, CreatorSkillDetailRouteArgs(u"s-2"_s, std::nullopt).toVariant()});
    EXPECT_EQ(r.page, u"CreatorPromptDetailPage"_s);
    EXPECT_EQ(r.properties.value(u"promptId"_s).toString(), u"s-2"_s);
    // The property must be missing altogether: an invalid QVariant differs from an empty map,
    // which would look like a record without fields.
    EXPECT_FALSE(r.properties.value(u"item"_s).isValid());
}

TEST_F(SkillRoute, AnEmptyIdOrAnotherKindOfValueShowsTheErrorPage)
{
    // An empty id is refused even though the argument has the right type, since the page would
    // have nothing to show.
    EXPECT_EQ(table
                  .generateRoute(
                      {core::routes::creatorPromptDetail, CreatorSkillDetailRouteArgs(u""_s, {}).toVariant()})
                  .page,
              u"RouteErrorScreen"_s);
    // A plain map is refused although it holds a usable id. Only the route's own argument type or
    // a text is accepted.
    EXPECT_EQ(
        table.generateRoute({core::routes::creatorPromptDetail, QVariant(QVariantMap{{u"id"_s, u"s-1"_s}})})
            .page,
        u"RouteErrorScreen"_s);
    // A plain text id still opens the page.
    EXPECT_EQ(table.generateRoute({core::routes::creatorPromptDetail, u"s-3"_s})
                  .properties.value(u"promptId"_s)
                  .toString(),
              u"s-3"_s);
    // The reader itself rejects a plain text, so the page opened just above came from the
    // generator's own handling of text and not from this hook.
    EXPECT_FALSE(CreatorSkillDetailRouteArgs::read(QVariant(u"s-3"_s)).has_value());
}

} // namespace
