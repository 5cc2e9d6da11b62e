// The browse page's lists: the kind, category and text filters together, the chips of the whole
// list, when ranks show, and the collection's pages of three.
#include "feature/store/model/storefront_browse.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

StoreItem tool(const char *json)
{
    auto read = ServicePack::fromCatalogJson(object(json));
    EXPECT_TRUE(read.hasValue()) << json;
    return StoreItem::tool(read.value());
}

// Agents and skills alternate, so a filter that regroups them by kind would break the expected
// order. The last skill names no category and is treated as "general", and the first agent's
// "social_media" is matched as "social media".
QList<StoreItem> items()
{
    return {
        tool(R"({"manifest":{"id":"post","name":"Poster","category":"social_media"},"creatorName":"Ava"})"),
        StoreItem::skill(object(
            R"({"id":7,"title":"Inbox triage","summary":"Sort mail","creatorName":"Ben","category":"Email"})")),
        tool(R"({"manifest":{"id":"cal","name":"Calendar","category":"productivity"}})"),
        StoreItem::skill(object(R"({"id":"s2","title":"Poems","summary":"Verse on demand"})")),
    };
}

QStringList idsOf(const QList<StoreItem> &list)
{
    QStringList out;
    for (const StoreItem &item : list)
        out << item.id();
    return out;
}

struct FilterCase {
    const char *name;
    // Filled by position: query text, then kind, then category.
    StorefrontBrowseFilter filter;
    QStringList ids;
};

class BrowseFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(BrowseFilter, ShowsTheItemsThatPassAllThreeTestsInOrder)
{
    EXPECT_EQ(idsOf(browseShown(items(), GetParam().filter)), GetParam().ids);
}

// "  MAIL " is trimmed and lowered to "mail", which is found in the inbox skill. "po" alone would
// match both Poster and Poems, and the kind then leaves only the agent. "general" finds s2
// although its JSON never holds that word.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowseFilter,
    ::testing::Values(FilterCase{"Everything", {}, {u"post"_s, u"7"_s, u"cal"_s, u"s2"_s}},
                      FilterCase{"SpacesAreNoQuery", {u"   "_s}, {u"post"_s, u"7"_s, u"cal"_s, u"s2"_s}},
                      FilterCase{"SkillsOnly", {{}, u"Skills"_s}, {u"7"_s, u"s2"_s}},
                      FilterCase{"AiToolsOnly", {{}, u"AI tools"_s}, {u"post"_s, u"cal"_s}},
                      FilterCase{"ACategory", {{}, u"All"_s, u"email"_s}, {u"7"_s}},
                      FilterCase{"AToolsReadableCategory", {{}, u"All"_s, u"social media"_s}, {u"post"_s}},
                      FilterCase{"TheQueryTrimmedAndLowerCased", {u"  MAIL "_s}, {u"7"_s}},
                      FilterCase{"TheQueryMatchesTheCreator", {u"ava"_s}, {u"post"_s}},
                      FilterCase{"TheQueryMatchesTheCategory", {u"general"_s}, {u"s2"_s}},
                      FilterCase{"KindAndQueryTogether", {u"po"_s, u"AI tools"_s}, {u"post"_s}},
                      FilterCase{"NothingPasses", {u"zzz"_s}, {}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(BrowseCategories, AllThenTheDistinctLowerCasedCategoriesOfTheWholeListSorted)
{
    // "Email" is lowered and the underscore of "social_media" becomes a space, so the chips hold
    // the same values that the category filter compares.
    const QStringList categories = browseCategories(items());
    EXPECT_EQ(categories,
              (QStringList{u"All"_s, u"email"_s, u"general"_s, u"productivity"_s, u"social media"_s}));
    QStringList labels;
    for (const QString &category : categories)
        labels << browseCategoryLabel(category);
    // Only the first letter is raised, so "social media" becomes "Social media".
    EXPECT_EQ(labels,
              (QStringList{u"All"_s, u"Email"_s, u"General"_s, u"Productivity"_s, u"Social media"_s}));
}

struct RankCase {
    const char *name;
    bool ranked;
    StorefrontBrowseFilter filter;
    bool shows;
};

class BrowseRanks : public ::testing::TestWithParam<RankCase> {};

TEST_P(BrowseRanks, ShowOnlyOnARankedPageWithNoQueryTextAndEveryKind)
{
    EXPECT_EQ(browseShowsRanks(GetParam().ranked, GetParam().filter), GetParam().shows);
}

// Spaces count as text here and hide the ranks, although the item filter treats the same spaces as
// no query. A kind hides them too, but a category does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowseRanks,
    ::testing::Values(RankCase{"Ranked", true, {}, true}, RankCase{"NotRanked", false, {}, false},
                      RankCase{"SpacesHideThem", true, {u"  "_s}, false},
                      RankCase{"AiToolsHideThem", true, {{}, u"AI tools"_s}, false},
                      RankCase{"SkillsHideThem", true, {{}, u"Skills"_s}, false},
                      RankCase{"ACategoryKeepsThem", true, {{}, u"All"_s, u"email"_s}, true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(CollectionPages, CutEntriesIntoPagesOfThreeInOrder)
{
    const QStringList four{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s};
    // The last page may be short and is not padded: four entries give pages of three and one.
    EXPECT_EQ(pagesOfThree(four), (QList<QStringList>{{u"A1"_s, u"A2"_s, u"A3"_s}, {u"A4"_s}}));
    // An exact multiple of three must not add an empty page at the end.
    EXPECT_EQ(pagesOfThree(QStringList{u"A1"_s, u"A2"_s, u"A3"_s}).size(), 1);
    EXPECT_TRUE(pagesOfThree(QStringList{}).isEmpty());
    // Pages are cut by position alone, so the second page mixes A4 with S1 and S2.
    const QStringList six{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s, u"S1"_s, u"S2"_s};
    EXPECT_EQ(pagesOfThree(six),
              (QList<QStringList>{{u"A1"_s, u"A2"_s, u"A3"_s}, {u"A4"_s, u"S1"_s, u"S2"_s}}));
}

} // namespace
