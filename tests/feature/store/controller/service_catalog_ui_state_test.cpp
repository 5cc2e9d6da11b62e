// The catalog's view state: the categories it offers and the packs a category and a search show.
#include "feature/store/controller/service_catalog_ui_state.h"
#include "feature/store/model/parsed_catalog.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;

namespace {

// Only packs and availableCategories are filled from the parsed JSON. The search query and the
// selected category keep their defaults, so a test that filters has to set them itself.
ServiceCatalogUiState stateOf(const char *catalogJson)
{
    auto read = ParsedCatalog::fromJson(storetest::object(catalogJson));
    EXPECT_TRUE(read.hasValue());
    ServiceCatalogUiState s;
    s.packs = read.value().packs();
    s.availableCategories = read.value().categories();
    return s;
}

QStringList ids(const QList<ServicePack> &packs)
{
    QStringList out;
    for (const ServicePack &p : packs)
        out << p.id();
    return out;
}

// The names, not the JSON order, explain the order the tests expect: Coach, Helper, Mailer,
// Planner, Trips gives ex, gen, mail, cal, kw. The odd spacing and case of the category keys is
// deliberate input for the normalising.
const char *const catalogJson = R"({"catalog":[
    {"manifest":{"id":"cal","name":"Planner","category":" Work ","providers":[{"name":"Google","capabilities":["read_calendar"]}]}},
    {"manifest":{"id":"kw","name":"Trips","category":"travel","discovery":{"keywords":["Calendly"]}}},
    {"manifest":{"id":"mail","name":"Mailer","description":"mail send now","category":"WORK"}},
    {"manifest":{"id":"gen","name":"Helper","category":"  "},"creatorName":"Ann Lee"},
    {"manifest":{"id":"ex","name":"Coach","presentation":{"featuredPrompt":"Budget my week"}}}],
  "categories":[{"key":" Work "},{"key":"work"},{"key":""},{"key":"Travel"}]})";

TEST(ServiceCatalogUiState, CategoriesBeginWithAllThenSortedUniqueKeys)
{
    const ServiceCatalogUiState s = stateOf(catalogJson);
    // " Work " and "work" become one entry, "Travel" is lowered and the empty key is dropped.
    // "general" is not offered, although two packs fall under it.
    EXPECT_EQ(s.categories(), (QStringList{u"all"_s, u"travel"_s, u"work"_s}));
    EXPECT_EQ(ServiceCatalogUiState{}.categories(), QStringList{u"all"_s});
}

struct FilterCase {
    const char *name;
    QString category;
    QString search;
    QStringList visible;
};

class VisiblePacks : public ::testing::TestWithParam<FilterCase> {};

TEST_P(VisiblePacks, PassBothFiltersInListOrder)
{
    ServiceCatalogUiState s = stateOf(catalogJson);
    s.searchQuery = GetParam().search;
    // The category is passed in here, while visiblePacks() below reads it from
    // selectedCategoryKey. Both ways must give the same ids in the same order.
    EXPECT_EQ(ids(s.visiblePacksForCategory(GetParam().category)), GetParam().visible);
    s.selectedCategoryKey = GetParam().category;
    EXPECT_EQ(ids(s.visiblePacks()), GetParam().visible);
}

// A query is trimmed and matched without regard to case: "  CAL " finds "read_calendar" and
// "Calendly". Spaces inside it are kept, so "mail  send" with two spaces misses "mail send now". A
// pack without a category, or with a blank one, counts as "general".
INSTANTIATE_TEST_SUITE_P(
    Cases, VisiblePacks,
    ::testing::Values(
        FilterCase{"allEmptySearch", u"all"_s, u""_s, {u"ex"_s, u"gen"_s, u"mail"_s, u"cal"_s, u"kw"_s}},
        FilterCase{"workAnyCase", u"  Work "_s, u""_s, {u"mail"_s, u"cal"_s}},
        FilterCase{"emptyCategoryIsGeneral", u"general"_s, u""_s, {u"ex"_s, u"gen"_s}},
        FilterCase{"capabilityOrKeyword", u"all"_s, u"  CAL "_s, {u"cal"_s, u"kw"_s}},
        FilterCase{"searchAsTyped", u"all"_s, u"mail  send"_s, {}},
        FilterCase{"searchOneSpace", u"all"_s, u"MAIL SEND"_s, {u"mail"_s}},
        FilterCase{"creator", u"all"_s, u"LEE"_s, {u"gen"_s}},
        FilterCase{"providerName", u"work"_s, u"google"_s, {u"cal"_s}},
        FilterCase{"featuredPrompt", u"all"_s, u"budget"_s, {u"ex"_s}},
        FilterCase{"displayCategory", u"all"_s, u"travel"_s, {u"kw"_s}},
        FilterCase{"subtitleFromCapabilities", u"all"_s, u"read_calendar"_s, {u"cal"_s}},
        FilterCase{"noMatch", u"travel"_s, u"mail"_s, {}},
        // Each text is searched on its own: the end of one and the start of the next are no match.
        FilterCase{"neverAcrossTwoTexts", u"all"_s, u"mailer mail"_s, {}},
        FilterCase{"neverAcrossALineBreak", u"all"_s, u"planner\ngoogle"_s, {}}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
