// The store item and its rules: the agent's action label, coming soon, ownership, bylines, badges
// and accents; and the storefront home: ranks, the hero, explore, sections and a browse refresh.
#include "feature/store/model/discover_home.h"
#include "feature/store/model/store_item.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// Reads one catalog entry with the same parser that catalog packs go through, so a case is written
// as the JSON of a whole entry. The bytes from toUtf8() are a temporary that lives to the end of
// the statement, which is why constData() may be passed on directly here but must not be kept in a
// variable of its own.
ServicePack pack(const QString &json)
{
    auto read = ServicePack::fromCatalogJson(object(json.toUtf8().constData()));
    EXPECT_TRUE(read.hasValue()) << json.toStdString();
    return read.value();
}

// The extra text lands beside the manifest, not inside it, so it can only set entry fields such as
// installed or acquired. It is a bare member list without a leading comma: agent("a1",
// "\"installed\":true") gives {"manifest":{"id":"a1","name":"Agent a1"},"installed":true}. When it
// is empty the comma is left out too, or the JSON would not parse.
ServicePack agent(const QString &id, const QString &extra = {})
{
    return pack(u"{\"manifest\":{\"id\":\""_s + id + u"\",\"name\":\"Agent "_s + id + u"\"}"_s +
                (extra.isEmpty() ? QString() : u","_s + extra) + u"}"_s);
}

// Installed, enabled, with a ready runtime of a known version.
const QString ready =
    u"\"installed\":true,\"enabled\":true,\"runtimeReady\":true,\"installedVersion\":\"1.0\""_s;

// The name becomes part of the test's own name, so it must be unique in the list and hold only
// letters and digits. The installing flag is separate because it is an argument of actionLabel,
// not a field of the catalog entry.
struct LabelCase {
    const char *name;
    QString entry;
    bool installing;
    QString label;
};

class ActionLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ActionLabel, TheFirstRuleThatAppliesNamesTheButton)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(actionLabel(pack(c.entry), c.installing), c.label);
}

// One status has outer spaces and capitals, so the pair counts as coming soon only if the status
// is trimmed and compared without case. This fragment belongs inside the manifest, while the ready
// fragment goes after it.
const QString soonProviders =
    u"\"providers\":[{\"id\":\"a\",\"status\":\" Coming Soon \"},{\"id\":\"b\",\"status\":\"coming soon\"}]"_s;

// Several rows satisfy more than one rule, which is what pins the order. The Installing and Update
// rows are also ready to use, and would otherwise read "Use in Work". Cents decide whether an
// agent must be bought and credits are only the number shown: 500 cents with 0 credits reads "Buy
// for 0 credits", while 0 cents with 40 credits reads "Get for free", even though that agent is
// installed.
INSTANTIATE_TEST_SUITE_P(
    Rules, ActionLabel,
    ::testing::Values(
        LabelCase{"Installing", u"{\"manifest\":{\"id\":\"a\"},"_s + ready + u"}"_s, true, u"Installing…"_s},
        LabelCase{"ComingSoon",
                  u"{\"manifest\":{\"id\":\"a\","_s + soonProviders + u"},\"acquired\":false}"_s, false,
                  u"Coming soon"_s},
        LabelCase{
            "BuyWhenPricedInCents",
            u"{\"manifest\":{\"id\":\"a\"},\"acquired\":false,\"acquisitionPriceCents\":500,\"acquisitionPriceCredits\":0}"_s,
            false, u"Buy for 0 credits"_s},
        LabelCase{
            "FreeWhenNoCentsWhateverTheCredits",
            u"{\"manifest\":{\"id\":\"a\"},\"installed\":true,\"acquired\":false,\"acquisitionPriceCents\":0,\"acquisitionPriceCredits\":40}"_s,
            false, u"Get for free"_s},
        LabelCase{"Update", u"{\"manifest\":{\"id\":\"a\"},\"hasUpdate\":true,"_s + ready + u"}"_s, false,
                  u"Update"_s},
        LabelCase{"UseInWork", u"{\"manifest\":{\"id\":\"a\"},"_s + ready + u"}"_s, false, u"Use in Work"_s},
        LabelCase{
            "NeedsAttention",
            u"{\"manifest\":{\"id\":\"a\"},\"installed\":true,\"enabled\":true,\"runtimeStatus\":\"failed\"}"_s,
            false, u"Needs attention"_s},
        LabelCase{"CheckAgain",
                  u"{\"manifest\":{\"id\":\"a\"},\"installed\":true,\"runtimeLifecycle\":\"offline\"}"_s,
                  false, u"Check again"_s},
        LabelCase{"Checking",
                  u"{\"manifest\":{\"id\":\"a\"},\"installed\":true,\"runtimeStatus\":\"pending\"}"_s, false,
                  u"Checking…"_s},
        LabelCase{"Connect",
                  u"{\"manifest\":{\"id\":\"a\",\"providers\":[{\"id\":\"gmail\",\"status\":\"live\"}],"
                  "\"auth\":{\"providerIds\":[\"gmail\"]}},\"installed\":true,\"enabled\":true}"_s,
                  false, u"Connect"_s},
        LabelCase{"Enable", u"{\"manifest\":{\"id\":\"a\"},\"installed\":true,\"enabled\":false}"_s, false,
                  u"Enable"_s},
        LabelCase{"GetWhenEnabledButNotReady",
                  u"{\"manifest\":{\"id\":\"a\"},\"installed\":true,\"enabled\":true}"_s, false, u"Get"_s}),
    [](const ::testing::TestParamInfo<LabelCase> &p) { return std::string(p.param.name); });

TEST(StoreAgentRules, ComingSoonNeedsProvidersThatAreAllComingSoon)
{
    // No providers at all must give false, although "all of none" would count as true in a plain
    // all-of test.
    EXPECT_FALSE(isComingSoon(agent(u"a"_s)));
    EXPECT_TRUE(isComingSoon(pack(u"{\"manifest\":{\"id\":\"a\","_s + soonProviders + u"}}"_s)));
    // Provider b is live, which by itself rules the agent out, however the status of provider a is
    // read.
    EXPECT_FALSE(isComingSoon(pack(
        u"{\"manifest\":{\"id\":\"a\",\"providers\":[{\"id\":\"a\",\"status\":\"comingsoon\"},{\"id\":\"b\",\"status\":\"live\"}]}}"_s)));
}

TEST(StoreAgentRules, OwnershipIsInstalledOrPricedAndAcquired)
{
    EXPECT_TRUE(StoreItem::tool(agent(u"a"_s, u"\"installed\":true"_s)).owned());
    // A price of 100 cents makes the acquired flag count, so this agent is owned without being
    // installed.
    EXPECT_TRUE(StoreItem::tool(agent(u"a"_s, u"\"acquisitionPriceCents\":100,\"acquired\":true"_s)).owned());
    EXPECT_FALSE(
        StoreItem::tool(agent(u"a"_s, u"\"acquisitionPriceCents\":100,\"acquired\":false"_s)).owned());
    // A free agent that is not installed is never owned, whatever acquired says.
    EXPECT_FALSE(StoreItem::tool(agent(u"a"_s, u"\"acquired\":true"_s)).owned());
    EXPECT_TRUE(StoreItem::skill(object(R"({"id":7,"owned":true})")).owned());
    // Only a JSON boolean counts; the text "true" leaves the skill unowned, just as a missing
    // field does.
    EXPECT_FALSE(StoreItem::skill(object(R"({"id":7,"owned":"true"})")).owned());
    EXPECT_FALSE(StoreItem::skill(object(R"({"id":7})")).owned());
}

TEST(StoreItemText, BylinesBadgesKeysAndDefaults)
{
    // A numeric id is turned into text, and the key puts the kind before it. With no creator and
    // no category in the JSON, both bylines end in "general".
    const StoreItem bare = StoreItem::skill(object(R"({"id":42})"));
    EXPECT_EQ(bare.id(), u"42"_s);
    EXPECT_EQ(bare.key(), u"skill:42"_s);
    EXPECT_EQ(bare.cardByline(), u"general"_s);
    EXPECT_EQ(bare.rowByline(), u"Skill · general"_s);
    EXPECT_EQ(bare.kindBadge(), u"SKILL"_s);
    EXPECT_EQ(bare.credits(), 0);
    EXPECT_FALSE(bare.rating().has_value());

    const StoreItem skill = StoreItem::skill(object(
        R"({"id":"s","creatorName":"Ana","priceCredits":12.9,"ratingAverage":4,"ratingCount":3.7,"logoUrl":"","coverUrl":"https://c/x.png"})"));
    // The card puts "by" before the creator, while the row puts the kind there instead.
    EXPECT_EQ(skill.cardByline(), u"by Ana"_s);
    EXPECT_EQ(skill.rowByline(), u"Skill · Ana"_s);
    // Fractions are cut, not rounded: 12.9 credits become 12, and 3.7 ratings become 3.
    EXPECT_EQ(skill.credits(), 12);
    EXPECT_EQ(skill.ratingCount(), 3);
    EXPECT_EQ(skill.rating(), 4.0);
    // An empty logo address counts as missing, so the cover image takes its place.
    EXPECT_EQ(skill.logoUrl(), u"https://c/x.png"_s);
    // A price in text is no number.
    EXPECT_EQ(StoreItem::skill(object(R"({"id":"s","priceCredits":"12"})")).credits(), 0);

    const StoreItem tool = StoreItem::tool(agent(u"mail"_s, u"\"creatorName\":\"Osvara\""_s));
    EXPECT_EQ(tool.key(), u"ai_tool:mail"_s);
    EXPECT_EQ(tool.kindBadge(), u"AI TOOL"_s);
    EXPECT_EQ(tool.rowByline(), u"AI tool · Osvara"_s);
    // An agent and a skill of the same id are two items.
    EXPECT_NE(StoreItem::skill(object(R"({"id":"mail"})")).key(), tool.key());
}

// The two expected colours differ on purpose: accentColor returns whatever it could read from the
// hex, while the item's accent is stricter and stays empty for some values that were read.
struct AccentCase {
    QString hex;
    std::optional<quint32> colour; // _accentColor, none: a palette entry
    std::optional<quint32> accent; // StoreItem::accent
};

class Accent : public ::testing::TestWithParam<AccentCase> {};

TEST_P(Accent, ReadsTheHexOrFallsBackToThePalette)
{
    const AccentCase &c = GetParam();
    // The id is the same in each row, so the fallback lands on the same palette entry whenever the
    // hex cannot be read.
    const ServicePack p =
        pack(u"{\"manifest\":{\"id\":\"studio\",\"presentation\":{\"storefront\":{\"accentHex\":\""_s +
             c.hex + u"\"}}}}"_s);
    // The position in this list is part of the rule, since the hash of the id modulo 5 is the
    // index. Reordering the colours, or adding one, would change which colour an agent gets.
    static const QList<quint32> palette{0xFF3B315F, 0xFF214A4D, 0xFF553A35, 0xFF33465D, 0xFF4D3C55};
    if (c.colour)
        EXPECT_EQ(accentColor(p), *c.colour);
    else
        EXPECT_EQ(accentColor(p), palette.at(fnv1a(u"studio"_s) % 5));
    EXPECT_EQ(StoreItem::tool(p).accent(), c.accent);
}

// Six digits get an opaque alpha, so 1A2B3C becomes FF1A2B3C. Eight digits keep their own alpha of
// 80, and ABC is read as the plain number 0x00000ABC, not widened to AABBCC; neither of these is
// opaque, and the item's accent is empty for both. "-12345" has the right length of six, but its
// sign is refused and the palette is used.
INSTANTIATE_TEST_SUITE_P(Hexes, Accent,
                         ::testing::Values(AccentCase{u"#1A2B3C"_s, 0xFF1A2B3C, 0xFF1A2B3C},
                                           AccentCase{u"#801A2B3C"_s, 0x801A2B3C, std::nullopt},
                                           AccentCase{u"#ABC"_s, 0x00000ABC, std::nullopt},
                                           AccentCase{u""_s, std::nullopt, std::nullopt},
                                           AccentCase{u"violet"_s, std::nullopt, std::nullopt},
                                           AccentCase{u"#-12345"_s, std::nullopt, std::nullopt}));

// The palette index is taken from this hash, so any change to it would recolour the agents that
// have no readable accent.
TEST(StorePalette, TheHashIsFnv1aOfTheUtf8Bytes)
{
    // Published FNV-1a 32-bit values.
    EXPECT_EQ(fnv1a(u""_s), 0x811C9DC5u);
    EXPECT_EQ(fnv1a(u"a"_s), 0xE40C292Cu);
    EXPECT_EQ(fnv1a(u"foobar"_s), 0xBF9CF968u);
}

// The home over three agents (one installed), four skills (one owned) and a storefront.
class Home : public ::testing::Test {
protected:
    // Builds a new set on each call, so a test may alter its copy freely. Two skills are there for
    // edge cases: one has the number 3 as its id, and one shares the id a2 with an agent, which a
    // lookup by bare id would mix up.
    DiscoverHomeInputs inputs()
    {
        DiscoverHomeInputs in;
        in.packs = {agent(u"a1"_s, u"\"installed\":true"_s), agent(u"a2"_s), agent(u"a3"_s)};
        in.skills = {object(R"({"id":"s1","owned":true})"), object(R"({"id":"s2"})"), object(R"({"id":3})"),
                     object(R"({"id":"a2","title":"Same id as an agent"})")};
        in.ownedSkillIds = {u"s1"_s};
        return in;
    }
    static QStringList keys(const QList<StoreItem> &items) { return keysOf(items); }
};

TEST_F(Home, AllItemsAreAgentsThenSkillsAndRanksDropWhatFindsNothing)
{
    DiscoverHomeInputs in = inputs();
    // Two of these four must vanish: "missing" is no agent's id, and "prompt" is no kind of item,
    // although a skill s2 exists. The other two keep the order of the rank, not that of the
    // catalog.
    in.trending = {object(R"({"kind":"skill","id":3})"), object(R"({"kind":"ai_tool","id":"missing"})"),
                   object(R"({"kind":"prompt","id":"s2"})"), object(R"({"kind":"ai_tool","id":"a3"})")};
    // The kind chooses between the two items called a2, so this must find the skill.
    in.topPaid = {object(R"({"kind":"skill","id":"a2"})")};
    const DiscoverHome home = DiscoverHome::build(in);
    EXPECT_EQ(keys(home.all), (QStringList{u"ai_tool:a1"_s, u"ai_tool:a2"_s, u"ai_tool:a3"_s, u"skill:s1"_s,
                                           u"skill:s2"_s, u"skill:3"_s, u"skill:a2"_s}));
    EXPECT_EQ(keys(home.trending), (QStringList{u"skill:3"_s, u"ai_tool:a3"_s}));
    EXPECT_EQ(keys(home.topPaid), QStringList{u"skill:a2"_s});
    EXPECT_TRUE(home.topFree.isEmpty());
    EXPECT_EQ(home.collectionAgents.size(), 1);
    EXPECT_EQ(home.ownedSkills.size(), 1);
    // Explore leaves out what is owned: seven items without a1 and s1 give these five, still in
    // catalog order.
    EXPECT_EQ(keys(home.explore),
              (QStringList{u"ai_tool:a2"_s, u"ai_tool:a3"_s, u"skill:s2"_s, u"skill:3"_s, u"skill:a2"_s}));
}

struct HeroCase {
    const char *name;
    // Null leaves the storefront input unset, which is a different case from a storefront whose
    // ids find nothing.
    const char *storefront; // null: none
    bool trending;
    bool agents;
    QString hero;
};

// The parameter comes in through WithParamInterface because Home is already a test class;
// TestWithParam would bring in a second Test base.
class HomeHero : public Home, public ::testing::WithParamInterface<HeroCase> {};

TEST_P(HomeHero, FallsBackToTheFirstTrendingItemThenTheFirstItem)
{
    const HeroCase &c = GetParam();
    DiscoverHomeInputs in = inputs();
    if (!c.agents)
        in.packs.clear();
    if (c.trending)
        in.trending = {object(R"({"kind":"skill","id":"s2"})")};
    if (c.storefront)
        in.storefront = StorefrontConfig::fromJson(object(c.storefront));
    const DiscoverHome home = DiscoverHome::build(in);
    // This has to be an ASSERT, since the next line reads through the optional.
    ASSERT_TRUE(home.hero.has_value());
    EXPECT_EQ(home.hero->key(), c.hero);
}

// The storefront's skill "3" matches the skill whose JSON id is the number 3, and it wins over the
// pack. With "zz" the pack a2 is ignored although it exists: the hero is the trending s2, or
// without trending the first item. That item is a1, or s1 once the agents are cleared, and both
// are owned, so ownership does not bar an item from being the hero.
INSTANTIATE_TEST_SUITE_P(
    Heroes, HomeHero,
    ::testing::Values(HeroCase{"SkillOfTheStorefront", R"({"heroSkillId":"3","heroPackId":"a2"})", true, true,
                               u"skill:3"_s},
                      HeroCase{"PackOfTheStorefront", R"({"heroPackId":"a2"})", true, true, u"ai_tool:a2"_s},
                      // A hero skill that finds nothing does not try the hero pack.
                      HeroCase{"MissingSkillFallsToTrending", R"({"heroSkillId":"zz","heroPackId":"a2"})",
                               true, true, u"skill:s2"_s},
                      HeroCase{"MissingSkillFallsToTheFirstAgent",
                               R"({"heroSkillId":"zz","heroPackId":"a2"})", false, true, u"ai_tool:a1"_s},
                      HeroCase{"WithoutAgentsTheFirstSkill", R"({"heroSkillId":"zz"})", false, false,
                               u"skill:s1"_s},
                      HeroCase{"NoStorefrontTrending", nullptr, true, true, u"skill:s2"_s},
                      HeroCase{"NoStorefrontFirstItem", nullptr, false, true, u"ai_tool:a1"_s}),
    [](const ::testing::TestParamInfo<HeroCase> &p) { return std::string(p.param.name); });

TEST_F(Home, WhenEverythingIsOwnedExploreShowsEverything)
{
    // The owned ids are left empty here, so s1 counts as owned by its own flag alone. Leaving out
    // owned items would then empty the list, and in that case explore shows all of them.
    DiscoverHomeInputs in;
    in.packs = {agent(u"a1"_s, u"\"installed\":true"_s)};
    in.skills = {object(R"({"id":"s1","owned":true})")};
    const DiscoverHome home = DiscoverHome::build(in);
    EXPECT_EQ(keys(home.explore), (QStringList{u"ai_tool:a1"_s, u"skill:s1"_s}));
}

TEST_F(Home, ASectionListsItsAgentsBeforeItsSkillsAndDropsWhatFindsNothing)
{
    DiscoverHomeInputs in = inputs();
    in.storefront = StorefrontConfig::fromJson(object(
        R"({"sections":[{"id":"x","title":"Picks","layout":"landscape","skillIds":["s2","nope"],"packIds":["a3","a9"]},
                        {"id":"y","title":"Empty","packIds":["none"]}]})"));
    const DiscoverHome home = DiscoverHome::build(in);
    // The second section finds none of its ids but still counts, with an empty item list; only
    // items are dropped, not sections.
    ASSERT_EQ(home.sections.size(), 2);
    EXPECT_EQ(home.sections.at(0).title, u"Picks"_s);
    EXPECT_EQ(home.sections.at(0).layout, u"landscape"_s);
    EXPECT_EQ(keys(home.sections.at(0).items), (QStringList{u"ai_tool:a3"_s, u"skill:s2"_s}));
    EXPECT_TRUE(home.sections.at(1).items.isEmpty());
}

TEST_F(Home, ABrowseRefreshKeepsTheRememberedOrderWithoutRemovedItems)
{
    // The order differs from the catalog's, so a result rebuilt in catalog order would fail.
    const QStringList remembered{u"skill:s2"_s, u"ai_tool:a2"_s, u"ai_tool:a1"_s};
    DiscoverHomeInputs in = inputs();
    // The skill that is also called a2 stays in the inputs. The remembered entry disappears only
    // because the lookup uses the whole key, ai_tool:a2.
    in.packs.removeAt(1); // a2 left the catalog
    EXPECT_EQ(keys(DiscoverHome::build(in).itemsOf(remembered)),
              (QStringList{u"skill:s2"_s, u"ai_tool:a1"_s}));
}

TEST_F(Home, NoItemsAtAllIsTheEmptyHome)
{
    // The last fallback for the hero is the first item, and without one the hero stays empty.
    const DiscoverHome home = DiscoverHome::build({});
    EXPECT_TRUE(home.isEmpty());
    EXPECT_FALSE(home.hero.has_value());
}

} // namespace
