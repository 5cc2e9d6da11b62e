// The lenient readers of the pack records: every rule and default of their tables, the strict
// values, and entries of the wrong shape.
#include "feature/store/model/parsed_catalog.h"
#include "feature/store/model/service_pack.h"
#include "feature/store/model/service_pack_text.h"
#include "store_fake_transport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// Reads an entry that is expected to succeed. Entries that must fail go straight to
// fromCatalogJson in the strict tests, because this helper takes the value out of the result.
ServicePack readPack(const char *json)
{
    auto read = ServicePack::fromCatalogJson(object(json));
    EXPECT_TRUE(read.hasValue()) << json;
    return read.value();
}

// One reading rule: an entry and the checks for it. The entry holds just the keys the rule is
// about, so what the checks see beyond those keys is a default.
struct PackCase {
    // Used as the test's name, so it needs to be unique and free of spaces and punctuation.
    const char *name;
    const char *entry;
    // A function instead of expected values, because the cases look at different fields and some
    // need an assertion before they index a list.
    std::function<void(const ServicePack &)> check;
};

class PackReading : public ::testing::TestWithParam<PackCase> {};

// The table carries all the checks, so a new rule needs a new row and no change here.
TEST_P(PackReading, FollowsItsTable)
{
    // The pack is a temporary that lives until check returns, so a check may hold references into
    // it but must not keep them.
    GetParam().check(readPack(GetParam().entry));
}

// Five groups of twelve characters and three more make 63, a length the subtitle returns whole and
// without dots. It sits outside the table because a lambda without captures can read it there.
const QString sixtyFour = u"abcdefg hij abcdefg hij abcdefg hij abcdefg hij abcdefg hij abc"_s;

// The rows are independent, and each fixes one rule or default of the reader. Where two fields
// follow different rules for the same kind of input, such as trimming or numbers as text, the rows
// pin the difference, so shared helpers in the reader cannot be swapped freely.
INSTANTIATE_TEST_SUITE_P(Cases, PackReading,
                         ::testing::
                             Values(
                                 PackCase{"noManifest", R"({"creatorName":"Ann"})",
                                          [](const ServicePack &p) {
                                              // With no manifest its texts become empty rather
                                              // than failing the entry, so callers must be ready
                                              // for a pack without an id.
                                              EXPECT_EQ(p.id(), u""_s);
                                              EXPECT_EQ(p.name(), u""_s);
                                              EXPECT_EQ(p.description(), u""_s);
                                              // The category has a real default, so such a pack
                                              // still belongs to a group in the store.
                                              EXPECT_EQ(p.categoryKey(), u"general"_s);
                                              EXPECT_EQ(p.displayCategory(), u"General"_s);
                                              // Read from the entry itself, not from the manifest,
                                              // which is why it survives here.
                                              EXPECT_EQ(p.creatorName(), u"Ann"_s);
                                              EXPECT_EQ(p.billingTier(), u"free"_s);
                                              // The last fallback of the subtitle, reached because
                                              // there is neither a description nor a capability.
                                              EXPECT_EQ(p.listSubtitle(), u"Use this service in Osvara."_s);
                                          }},
                                 PackCase{"manifestAsList", R"({"manifest":[{"id":"p1"}]})",
                                          [](const ServicePack &p) { EXPECT_EQ(p.id(), u""_s); }},
                                 PackCase{
                                     "idsNotTrimmedNumbersAsText",
                                     R"({"manifest":{"id":" p1 ","name":7,"description":{"x":1},"category":"  Work ","logoUrl":" https://l "}})",
                                     [](const ServicePack &p) {
                                         // The id keeps its spaces while the category and the logo
                                         // address are trimmed. Code that compares pack ids has to
                                         // allow for this.
                                         EXPECT_EQ(p.id(), u" p1 "_s);
                                         // A number is accepted for a text field and written out,
                                         // so 7 becomes "7".
                                         EXPECT_EQ(p.name(), u"7"_s);
                                         EXPECT_EQ(p.description(), u""_s); // an object has no text form here
                                         EXPECT_EQ(p.category(), u"Work"_s);
                                         // The key is the trimmed category in lower case, so
                                         // "Work" and "work" fall into one group.
                                         EXPECT_EQ(p.categoryKey(), u"work"_s);
                                         EXPECT_EQ(p.logoUrl(), u"https://l"_s);
                                     }},
                                 PackCase{"acquiredAbsentIsTrue", R"({})",
                                          [](const ServicePack &p) { EXPECT_TRUE(p.acquired()); }},
                                 PackCase{"acquiredTextFalseIsTrue", R"({"acquired":"false"})",
                                          [](const ServicePack &p) { EXPECT_TRUE(p.acquired()); }},
                                 PackCase{"acquiredNullIsTrue", R"({"acquired":null})",
                                          [](const ServicePack &p) { EXPECT_TRUE(p.acquired()); }},
                                 PackCase{"acquiredFalse", R"({"acquired":false})",
                                          [](const ServicePack &p) { EXPECT_FALSE(p.acquired()); }},
                                 PackCase{
                                     "flagsOnlyTrueIsTrue",
                                     R"({"installed":"true","enabled":1,"hasUpdate":true,"runtimeReady":null})",
                                     [](const ServicePack &p) {
                                         // These flags need a JSON true: the text "true" and the
                                         // number 1 both read as false. The acquired flag works
                                         // the other way round, where anything but a JSON false
                                         // reads as true.
                                         EXPECT_FALSE(p.installed());
                                         EXPECT_FALSE(p.enabled());
                                         EXPECT_TRUE(p.hasUpdate());
                                         EXPECT_FALSE(p.runtimeReady());
                                     }},
                                 PackCase{"runtimeDefaults", R"({})",
                                          [](const ServicePack &p) {
                                              // The defaults describe a runtime that was never
                                              // asked: skipped, active and of unknown health. None
                                              // of the three counts as a failure.
                                              EXPECT_EQ(p.runtimeStatus(), u"skipped"_s);
                                              EXPECT_EQ(p.runtimeLifecycle(), u"active"_s);
                                              EXPECT_EQ(p.runtimeHealth(), u"unknown"_s);
                                          }},
                                 PackCase{"unavailableMeansOffline", R"({"runtimeStatus":"unavailable"})",
                                          [](const ServicePack &p) {
                                              // The lifecycle was not sent, so it is derived from
                                              // the status.
                                              EXPECT_EQ(p.runtimeLifecycle(), u"offline"_s);
                                          }},
                                 PackCase{"capitalUnavailableStaysActive",
                                          R"({"runtimeStatus":"Unavailable"})",
                                          [](const ServicePack &p) {
                                              // The derivation compares the exact spelling, so a
                                              // capital U leaves the default in place.
                                              EXPECT_EQ(p.runtimeLifecycle(), u"active"_s);
                                          }},
                                 PackCase{"lifecycleAsSent",
                                          R"({"runtimeStatus":"unavailable","runtimeLifecycle":"error"})",
                                          [](const ServicePack &p) {
                                              // A lifecycle that was sent is kept, even where the
                                              // status would have given offline.
                                              EXPECT_EQ(p.runtimeLifecycle(), u"error"_s);
                                          }},
                                 PackCase{"latestVersionWins",
                                          R"({"latestVersion":"2.0.0","manifest":{"version":"1.0.0"}})",
                                          [](const ServicePack &p) { EXPECT_EQ(p.version(), u"2.0.0"_s); }},
                                 PackCase{"manifestVersion", R"({"manifest":{"version":"1.0.0"}})",
                                          [](const ServicePack &p) { EXPECT_EQ(p.version(), u"1.0.0"_s); }},
                                 PackCase{"noVersion", R"({"latestVersion":null})",
                                          [](const ServicePack &p) { EXPECT_EQ(p.version(), u""_s); }},
                                 PackCase{"emptyVersionsAreNone",
                                          R"({"installedVersion":"","activeRuntimeVersion":"   "})",
                                          [](const ServicePack &p) {
                                              // Empty and all-space versions both become no value,
                                              // so code can test for a version without looking at
                                              // its text.
                                              EXPECT_FALSE(p.installedVersion());
                                              EXPECT_FALSE(p.activeRuntimeVersion());
                                          }},
                                 PackCase{
                                     "activeRuntimeFromInstalledVersion",
                                     R"({"enabled":true,"runtimeReady":true,"installedVersion":"1.2.0"})",
                                     [](const ServicePack &p) { EXPECT_TRUE(p.hasActiveRuntime()); }},
                                 PackCase{
                                     "noActiveRuntimeWithoutReadiness",
                                     R"({"enabled":true,"runtimeReady":false,"installedVersion":"1.2.0","activeRuntimeVersion":"1.2.0"})",
                                     [](const ServicePack &p) { EXPECT_FALSE(p.hasActiveRuntime()); }},
                                 PackCase{"noActiveRuntimeWithoutVersion",
                                          R"({"enabled":true,"runtimeReady":true})",
                                          [](const ServicePack &p) { EXPECT_FALSE(p.hasActiveRuntime()); }},
                                 PackCase{"showcaseFiltered",
                                          R"({"manifest":{"presentation":{"showcase":[
                    {"prompt":"a","mediaUrl":"http://x/1.png","mediaType":"image"},
                    {"prompt":"b","mediaUrl":"https://x/2.gif","mediaType":"gif"},
                    {"prompt":"","mediaUrl":"https://x/3.png","mediaType":"image"},
                    {"prompt":"c","mediaUrl":"HTTPS://x/4.png","mediaType":"image"},
                    "not an object",
                    {"prompt":"1","mediaUrl":"https://x/1","mediaType":"image"},
                    {"prompt":"2","mediaUrl":"https://x/2","mediaType":"video"},
                    {"prompt":"3","mediaUrl":"https://x/3","mediaType":"image"},
                    {"prompt":"4","mediaUrl":"https://x/4","mediaType":"image"},
                    {"prompt":"5","mediaUrl":"https://x/5","mediaType":"image"}]}}})",
                                          [](const ServicePack &p) {
                                              // Five of the ten entries are dropped: a plain http
                                              // address, a gif, an empty prompt, an upper-case
                                              // HTTPS scheme and a text in place of an object. The
                                              // limit of three applies to what is left; if it came
                                              // first, the leading bad entries would use up all
                                              // the places.
                                              const auto &items = p.presentation().showcase();
                                              ASSERT_EQ(items.size(), 3);
                                              EXPECT_EQ(items[0].prompt(), u"1"_s);
                                              EXPECT_EQ(items[1].mediaType(), u"video"_s);
                                              // Prompts 4 and 5 are valid as well but lie beyond
                                              // the limit, so the first ones sent are the ones
                                              // kept.
                                              EXPECT_EQ(items[2].prompt(), u"3"_s);
                                          }},
                                 PackCase{"examplePrompts",
                                          R"({"manifest":{"presentation":{"examplePrompts":[" A ","",7,"b","c","d","e","f"],"featuredPrompt":" a "}}})",
                                          [](const ServicePack &p) {
                                              // " A " is trimmed, while the empty text and the
                                              // number 7 are dropped, unlike in the id lists where
                                              // numbers become text. Six prompts remain and five
                                              // are kept, so f is lost.
                                              EXPECT_EQ(
                                                  p.presentation().examplePrompts(),
                                                  (QStringList{u"A"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
                                              // The featured prompt adds nothing here: " a "
                                              // equals the first prompt once trimmed and compared
                                              // without case.
                                              EXPECT_EQ(
                                                  p.examplePrompts(),
                                                  (QStringList{u"A"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
                                          }},
                                 PackCase{
                                     "featuredPromptAppended",
                                     R"({"manifest":{"presentation":{"examplePrompts":["x","X"],"featuredPrompt":"Plan a trip"}}})",
                                     [](const ServicePack &p) {
                                         // "X" repeats "x" apart from case, so the first spelling
                                         // stays. The featured prompt is new and goes to the end.
                                         EXPECT_EQ(p.examplePrompts(),
                                                   (QStringList{u"x"_s, u"Plan a trip"_s}));
                                     }},
                                 PackCase{
                                     "metricsAsTextAndNumbers",
                                     R"({"storeMetrics":{"installCount":"12","ratingAverage":"high","ratingCount":12.0}})",
                                     [](const ServicePack &p) {
                                         // A count may come as text: "12" is read as 12.
                                         EXPECT_EQ(p.storeMetrics().installCount(), 12);
                                         // Text that is no number gives no rating, which keeps an
                                         // unrated pack apart from one rated zero.
                                         EXPECT_FALSE(p.storeMetrics().ratingAverage());
                                         // A real number is not taken as a count, so 12.0 becomes
                                         // 0, not 12.
                                         EXPECT_EQ(p.storeMetrics().ratingCount(), 0);
                                     }},
                                 PackCase{"metricsRealAndInteger",
                                          R"({"storeMetrics":{"installCount":12.0,"ratingAverage":4,"ratingCount":3}})",
                                          [](const ServicePack &p) {
                                              EXPECT_EQ(p.storeMetrics().installCount(), 0);
                                              // The rating is looser than the counts: the integer
                                              // 4 is accepted and widened to 4.0.
                                              EXPECT_EQ(p.storeMetrics().ratingAverage(),
                                                        std::optional<double>(4.0));
                                              EXPECT_EQ(p.storeMetrics().ratingCount(), 3);
                                          }},
                                 PackCase{"metricsAsList", R"({"storeMetrics":[1,2]})",
                                          [](const ServicePack &p) {
                                              // A list in place of the metrics object gives the
                                              // same defaults as no metrics.
                                              EXPECT_EQ(p.storeMetrics().installCount(), 0);
                                              EXPECT_FALSE(p.storeMetrics().ratingAverage());
                                          }},
                                 PackCase{
                                     "longDescriptionCut",
                                     R"({"manifest":{"description":"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma"}})",
                                     [](const ServicePack &p) {
                                         // The words up to kappa take 56 characters. The cut falls
                                         // after a whole word, and the dots bring the result to
                                         // 59.
                                         EXPECT_EQ(
                                             p.listSubtitle(),
                                             u"alpha beta gamma delta epsilon zeta eta theta iota kappa..."_s);
                                         // No tagline is set, so the storefront shows the same
                                         // shortened text as the list.
                                         EXPECT_EQ(p.storefrontTagline(), p.listSubtitle());
                                     }},
                                 PackCase{
                                     "descriptionOfSixtyFour",
                                     R"({"manifest":{"description":"abcdefg hij abcdefg hij abcdefg hij abcdefg hij abcdefg hij abc"}})",
                                     [](const ServicePack &p) { EXPECT_EQ(p.listSubtitle(), sixtyFour); }},
                                 PackCase{
                                     "subtitleFromCapabilities",
                                     R"({"manifest":{"providers":[{"name":"Mail","capabilities":["read_mail"," send "]},{"capabilities":["read_mail","x"]}]}})",
                                     [](const ServicePack &p) {
                                         // Capabilities are gathered over all providers, trimmed
                                         // and listed once each in the order first seen, so the
                                         // second read_mail disappears.
                                         EXPECT_EQ(p.capabilities(),
                                                   (QStringList{u"read_mail"_s, u"send"_s, u"x"_s}));
                                         // The subtitle takes the first two capabilities as they
                                         // were sent, without prettifying them, and leaves out x.
                                         EXPECT_EQ(p.listSubtitle(), u"read_mail, send"_s);
                                         // The provider without a name is left out of the names
                                         // but still counts as a provider, so the two lists cannot
                                         // be matched by index.
                                         EXPECT_EQ(p.providerNames(), (QStringList{u"Mail"_s}));
                                         EXPECT_EQ(p.providers().size(), 2);
                                     }},
                                 PackCase{
                                     "taglineWins",
                                     R"({"manifest":{"description":"d","presentation":{"storefront":{"tagline":"  Fast  ","accentHex":" #FF0000 "}}}})",
                                     [](const ServicePack &p) {
                                         // The tagline is trimmed and used ahead of the
                                         // description "d".
                                         EXPECT_EQ(p.storefrontTagline(), u"Fast"_s);
                                         EXPECT_EQ(p.presentation().storefront().accentHex(), u"#FF0000"_s);
                                     }},
                                 PackCase{
                                     "authCapabilityHidden",
                                     R"({"manifest":{"providers":[{"capabilities":["auth","read_mail"]}]}})",
                                     [](const ServicePack &p) {
                                         // Auth is plumbing rather than something a user would ask
                                         // for, so the summary skips it and prettifies the rest.
                                         EXPECT_EQ(p.displayCapabilitiesSummary(), u"Read Mail"_s);
                                     }},
                                 PackCase{"onlyAuth",
                                          R"({"manifest":{"providers":[{"capabilities":["AUTH"]}]}})",
                                          [](const ServicePack &p) {
                                              // Hidden in upper case as well. An empty summary for
                                              // a pack becomes this text, whereas a single
                                              // provider says that no capabilities are listed.
                                              EXPECT_EQ(p.displayCapabilitiesSummary(), u"Assistant tasks"_s);
                                          }},
                                 PackCase{
                                     "categoryPrettified", R"({"manifest":{"category":"deep_research"}})",
                                     [](const ServicePack &p) {
                                         // The key keeps its underscore because it is used for
                                         // matching; the spaces and capitals belong to the display
                                         // form.
                                         EXPECT_EQ(p.categoryKey(), u"deep_research"_s);
                                         EXPECT_EQ(p.displayCategory(), u"Deep Research"_s);
                                     }},
                                 PackCase{"blankCategory", R"({"manifest":{"category":"   "}})",
                                          [](const ServicePack &p) {
                                              // Spaces alone count as no category, so the key and
                                              // the label both fall back.
                                              EXPECT_EQ(p.categoryKey(), u"general"_s);
                                              EXPECT_EQ(p.displayCategory(), u"General"_s);
                                          }},
                                 PackCase{
                                     "providersAsObject",
                                     R"({"manifest":{"providers":{"name":"Mail"},"discovery":["x"],"auth":"g"}})",
                                     [](const ServicePack &p) {
                                         // A single object is not treated as a list of one; the
                                         // provider in it is ignored.
                                         EXPECT_TRUE(p.providers().isEmpty());
                                         EXPECT_TRUE(p.providerNames().isEmpty());
                                         EXPECT_TRUE(p.discovery().keywords().isEmpty());
                                         // An auth value that is not an object reads as no auth
                                         // block, so callers test the optional before using it.
                                         EXPECT_FALSE(p.auth());
                                     }},
                                 PackCase{
                                     "providerDefaults",
                                     R"({"manifest":{"providers":[{"id":" g ","status":null,"capabilities":"read"}]}})",
                                     [](const ServicePack &p) {
                                         ASSERT_EQ(p.providers().size(), 1);
                                         // Provider ids are trimmed, unlike the id of the pack
                                         // itself.
                                         EXPECT_EQ(p.providers()[0].id(), u"g"_s);
                                         // A null status is handled like a missing one and becomes
                                         // active, so the provider is not shown as coming soon.
                                         EXPECT_EQ(p.providers()[0].status(), u"active"_s);
                                         // A text where a list belongs gives an empty list, not a
                                         // list with that text in it.
                                         EXPECT_TRUE(p.providers()[0].capabilities().isEmpty());
                                     }},
                                 PackCase{
                                     "authConfig",
                                     R"({"manifest":{"auth":{"type":" google-workspace ","connectionModel":"single-connection","providerIds":[" gmail ","",3],"consentClient":"  "}}})",
                                     [](const ServicePack &p) {
                                         // Asserted because the lines below dereference the
                                         // optional.
                                         ASSERT_TRUE(p.auth());
                                         EXPECT_EQ(p.auth()->type(), u"google-workspace"_s);
                                         // Ids are trimmed, the empty one is dropped and the
                                         // number 3 is kept as text, so three entries give two
                                         // ids.
                                         EXPECT_EQ(p.auth()->providerIds(),
                                                   (QStringList{u"gmail"_s, u"3"_s}));
                                         // A blank client counts as none, so it cannot be taken
                                         // for the name of another client.
                                         EXPECT_FALSE(p.auth()->consentClient());
                                     }},
                                 PackCase{
                                     "connections",
                                     R"({"connectionStatus":[{"providerId":" g ","lastError":"  "},{"status":"connected","lastError":" boom "},null]})",
                                     [](const ServicePack &p) {
                                         // The null entry is skipped and does not fail the pack or
                                         // leave an empty record behind.
                                         ASSERT_EQ(p.connectionStatus().size(), 2);
                                         // The provider id of a connection keeps its spaces, while
                                         // the provider's own id is trimmed, so a plain comparison
                                         // of the two can miss.
                                         EXPECT_EQ(p.connectionStatus()[0].providerId(), u" g "_s);
                                         // A missing status is unknown, which keeps it apart from
                                         // both connected and failed.
                                         EXPECT_EQ(p.connectionStatus()[0].status(), u"unknown"_s);
                                         EXPECT_FALSE(p.connectionStatus()[0].lastError());
                                         // The error is trimmed here, and a blank one becomes no
                                         // value as in the first record.
                                         EXPECT_EQ(p.connectionStatus()[1].lastError(),
                                                   std::optional<QString>(u"boom"_s));
                                     }},
                                 PackCase{
                                     "discoveryWords",
                                     R"({"manifest":{"discovery":{"keywords":[" cal ",""],"intents":"plan","synonyms":[1],"examples":null}}})",
                                     [](const ServicePack &p) {
                                         // The four word lists share one rule: trim, drop blanks
                                         // and turn numbers into text. A text or null in place of
                                         // a list leaves that list empty without touching the
                                         // others.
                                         EXPECT_EQ(p.discovery().keywords(), QStringList{u"cal"_s});
                                         EXPECT_TRUE(p.discovery().intents().isEmpty());
                                         EXPECT_EQ(p.discovery().synonyms(), QStringList{u"1"_s});
                                     }},
                                 PackCase{"runtimeErrorAndSync",
                                          R"({"runtimeError":"  ","lastSyncAt":"2026-03-01T10:00:00Z"})",
                                          [](const ServicePack &p) {
                                              EXPECT_FALSE(p.runtimeError());
                                              ASSERT_TRUE(p.lastSyncAt());
                                              // Converted to UTC before formatting, so the result
                                              // does not depend on the time zone of the machine.
                                              EXPECT_EQ(p.lastSyncAt()->toUTC().toString(Qt::ISODate),
                                                        u"2026-03-01T10:00:00Z"_s);
                                          }},
                                 PackCase{"badDate", R"({"lastSyncAt":"yesterday"})",
                                          [](const ServicePack &p) { EXPECT_FALSE(p.lastSyncAt()); }},
                                 PackCase{
                                     "pricesTruncated",
                                     R"({"acquisitionPriceCents":499.9,"acquisitionPriceCredits":null,"manifest":{"billing":null}})",
                                     [](const ServicePack &p) {
                                         // The fraction is cut off, not rounded: 499.9 gives 499
                                         // and not 500.
                                         EXPECT_EQ(p.acquisitionPriceCents(), 499);
                                         // Null is allowed even for the strict price keys and
                                         // means zero; the wrong types are covered by the strict
                                         // cases further down.
                                         EXPECT_EQ(p.acquisitionPriceCredits(), 0);
                                         // A null billing record is treated as absent and gives
                                         // the free tier, whereas a list or a text there fails the
                                         // entry.
                                         EXPECT_EQ(p.billingTier(), u"free"_s);
                                     }},
                                 PackCase{
                                     "billingTier", R"({"manifest":{"billing":{"tier":"pro"}}})",
                                     [](const ServicePack &p) { EXPECT_EQ(p.billingTier(), u"pro"_s); }}),
                         [](const auto &p) { return std::string(p.param.name); });

// An entry that must be refused, with no expected fields, because a failed read gives no pack to
// look at.
struct StrictCase {
    const char *name;
    const char *entry;
};

class StrictValues : public ::testing::TestWithParam<StrictCase> {};

// Refusing is the point of these keys: a price or tier of the wrong type must not turn quietly
// into zero or free, as the lenient fields would have it.
TEST_P(StrictValues, FailTheEntry)
{
    EXPECT_FALSE(ServicePack::fromCatalogJson(object(GetParam().entry)).hasValue());
}

// The price as text fails even though "499" looks like a number, which is where prices differ from
// the install count. Billing has to be an object, so neither the bare tier name nor a list holding
// it will do.
INSTANTIATE_TEST_SUITE_P(Cases, StrictValues,
                         ::testing::Values(StrictCase{"textCents", R"({"acquisitionPriceCents":"499"})"},
                                           StrictCase{"boolCredits", R"({"acquisitionPriceCredits":true})"},
                                           StrictCase{"billingList", R"({"manifest":{"billing":["pro"]}})"},
                                           StrictCase{"billingText", R"({"manifest":{"billing":"pro"}})"}),
                         [](const auto &p) { return std::string(p.param.name); });

// Metrics can be replaced on a finished pack by making a copy, without reading the entry again.
TEST(ServicePack, WithStoreMetricsChangesOnlyTheMetrics)
{
    const ServicePack original =
        readPack(R"({"manifest":{"id":"p1","name":"One"},"storeMetrics":{"installCount":3}})");
    // This pack has no id or name, so if anything beyond the metrics were copied the id check
    // below would fail.
    const ServicePack other = readPack(R"({"storeMetrics":{"installCount":9}})");
    const ServicePack copy = original.withStoreMetrics(other.storeMetrics());
    EXPECT_EQ(copy.storeMetrics().installCount(), 9);
    EXPECT_EQ(copy.id(), u"p1"_s);
    // The original still reports 3, so the call returns a changed copy and leaves its source
    // alone.
    EXPECT_EQ(original.storeMetrics().installCount(), 3);
}

// --- the catalog object ---

TEST(ParsedCatalog, DropsBlankIdsSortsByLowerCasedNameAndReadsCategoriesAndStorefront)
{
    // Each list mixes good entries with ones to be dropped: a blank id, a bare text, an empty
    // category key, a number and a section without an id. The packs are out of order on purpose.
    const auto read = ParsedCatalog::fromJson(object(R"({
        "catalog":[{"manifest":{"id":"b","name":"beta"}},{"manifest":{"id":"  ","name":"blank"}},
                   {"manifest":{"id":"a","name":"Alpha"}},"x",{"manifest":{"id":"a2","name":"alpha2"}}],
        "categories":[{"key":" Work ","label":""},{"key":"","label":"Empty"},{"key":"travel","label":" Trips "},7],
        "storefront":{"heroPackId":" a ","sections":[{"title":"No id"},{"id":"s1","packIds":[" a ",""],"skillIds":[" k ",null]}]}})"));
    ASSERT_TRUE(read.hasValue());
    QStringList names;
    for (const ServicePack &p : read.value().packs())
        names << p.name();
    // The order is set by lower-cased name: alpha, alpha2, beta. The pack with the blank id and
    // the text "x" are gone, and neither of them failed the catalog.
    EXPECT_EQ(names, (QStringList{u"Alpha"_s, u"alpha2"_s, u"beta"_s}));
    ASSERT_EQ(read.value().categories().size(), 2);
    // The key is trimmed and lower-cased in the same way as a pack's category key, which lets the
    // two be matched.
    EXPECT_EQ(read.value().categories()[0].key(), u"work"_s);
    // An empty label becomes "General" and is not derived from the key, which would have given
    // "Work".
    EXPECT_EQ(read.value().categories()[0].label(), u"General"_s);
    EXPECT_EQ(read.value().categories()[1].label(), u"Trips"_s);
    // Asserted because the next line dereferences the storefront.
    ASSERT_TRUE(read.value().storefront());
    const StorefrontConfig &storefront = *read.value().storefront();
    EXPECT_EQ(storefront.heroPackId(), u"a"_s);
    // The section with a title but no id is dropped, so the first one left is s1.
    ASSERT_EQ(storefront.sections().size(), 1);
    // The section names no layout, so it gets the compact default.
    EXPECT_EQ(storefront.sections()[0].layout(), u"compact"_s);
    // Pack ids are trimmed and blanks removed, while skill ids on the next line are kept as sent,
    // with null turned into an empty text. The skill list therefore keeps its length and may hold
    // blanks.
    EXPECT_EQ(storefront.sections()[0].packIds(), QStringList{u"a"_s});
    EXPECT_EQ(storefront.sections()[0].skillIds(), (QStringList{u" k "_s, u""_s}));
}

TEST(ParsedCatalog, WrongShapesGiveAnEmptyCatalog)
{
    // All three parts have the wrong shape, and each falls back separately. The result is still a
    // success, so callers cannot tell it from a catalog that is really empty.
    const auto read =
        ParsedCatalog::fromJson(object(R"({"catalog":{"a":1},"categories":"x","storefront":[1]})"));
    ASSERT_TRUE(read.hasValue());
    EXPECT_TRUE(read.value().packs().isEmpty());
    EXPECT_TRUE(read.value().categories().isEmpty());
    EXPECT_FALSE(read.value().storefront());
}

TEST(ParsedCatalog, OneTextPriceFailsTheWholeCatalog)
{
    // The first pack is fine, yet nothing is returned: a strict failure in one entry is passed up
    // to the whole catalog, unlike the malformed entries above, which are skipped.
    EXPECT_FALSE(ParsedCatalog::fromJson(object(R"({"catalog":[{"manifest":{"id":"a"}},
        {"manifest":{"id":"b"},"acquisitionPriceCredits":"free"}]})"))
                     .hasValue());
}

TEST(ParsedCatalog, ReadsDataOrTheEnvelope)
{
    // The catalog sits under data and the outer object has none, so one pack proves that data was
    // opened.
    const auto wrapped =
        ParsedCatalog::fromResponse(object(R"({"data":{"catalog":[{"manifest":{"id":"a"}}]}})"));
    // Here data is a list and cannot hold a catalog, so the reader falls back to the outer object.
    const auto bare =
        ParsedCatalog::fromResponse(object(R"({"data":[1],"catalog":[{"manifest":{"id":"a"}}]})"));
    ASSERT_TRUE(wrapped.hasValue() && bare.hasValue());
    EXPECT_EQ(wrapped.value().packs().size(), 1);
    EXPECT_EQ(bare.value().packs().size(), 1);
}

// --- derived texts ---

struct DerivedTextCase {
    // One raw text is given to both functions, which makes the single place where they differ easy
    // to see.
    QString input;
    QString capability;
    // Differs from the capability when no word is left: a category must have a name, so it becomes
    // "General", while a capability may be empty.
    QString category;
};

class DerivedTexts : public ::testing::TestWithParam<DerivedTextCase> {};

// Runs both functions on the same input; they agree on splitting and capitals.
TEST_P(DerivedTexts, CapabilityAndCategory)
{
    EXPECT_EQ(prettyCapability(GetParam().input), GetParam().capability);
    EXPECT_EQ(prettifyCategory(GetParam().input), GetParam().category);
}

// Underscores, hyphens and spaces all separate words, and runs of them count as one, so "SEND
// mail__NOW" becomes "Send Mail Now" with the rest of each word in lower case. There is no name
// function here, so these tests are numbered by position.
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedTexts,
    ::testing::Values(DerivedTextCase{u"read_calendar-events"_s, u"Read Calendar Events"_s,
                                      u"Read Calendar Events"_s},
                      DerivedTextCase{u"__--"_s, u""_s, u"General"_s},
                      DerivedTextCase{u"  "_s, u""_s, u"General"_s},
                      DerivedTextCase{u"SEND  mail__NOW"_s, u"Send Mail Now"_s, u"Send Mail Now"_s}));

TEST(CapSentence, CutsAtTheLastSpaceWithinTheLimit)
{
    // Outer and repeated spaces are removed even when the text is far below the limit.
    EXPECT_EQ(capSentence(u"  one   two  "_s, 64), u"one two"_s);
    // The first seven characters are "aaaa bb", whose last space follows the four letters, so the
    // half word is dropped.
    EXPECT_EQ(capSentence(u"aaaa bbbb"_s, 7), u"aaaa..."_s);
    // With no space to cut at, the word is split at the limit. The dots are not counted in it: a
    // limit of 4 gives a result of 7 characters.
    EXPECT_EQ(capSentence(u"aaaaaaaaaa"_s, 4), u"aaaa..."_s);
    // The space is the fourth character and still within the limit, so the cut falls there and the
    // space itself is removed.
    EXPECT_EQ(capSentence(u"aaa bbbbbb"_s, 4), u"aaa..."_s);
}

} // namespace

// Every key of an entry, its manifest and their nested records given every kind of JSON value:
// only the three strict keys may fail the entry, and nothing else does.
TEST(ServicePack, AnyKindOfValueInAnyKeyReadsOrFailsOnlyWhereStrict)
{
    // Holds the keys read from the entry itself, including the two strict prices. A key added to
    // the reader should be added here too, or it goes untested.
    const QStringList entryKeys{u"creatorName"_s,
                                u"acquisitionPriceCents"_s,
                                u"acquisitionPriceCredits"_s,
                                u"acquired"_s,
                                u"latestVersion"_s,
                                u"installed"_s,
                                u"enabled"_s,
                                u"hasUpdate"_s,
                                u"installedVersion"_s,
                                u"runtimeReady"_s,
                                u"activeRuntimeVersion"_s,
                                u"runtimeHealth"_s,
                                u"runtimeStatus"_s,
                                u"runtimeLifecycle"_s,
                                u"connectionStatus"_s,
                                u"storeMetrics"_s,
                                u"runtimeError"_s,
                                u"lastSyncAt"_s,
                                u"manifest"_s};
    // The keys of the manifest, of which billing is the strict one.
    const QStringList manifestKeys{u"id"_s,        u"name"_s,         u"description"_s, u"category"_s,
                                   u"logoUrl"_s,   u"version"_s,      u"providers"_s,   u"auth"_s,
                                   u"discovery"_s, u"presentation"_s, u"billing"_s};
    // One value for each JSON kind, with an integer and a real kept apart because the readers
    // treat them differently. The lists hold mixed contents, so element readers meet wrong types
    // as well as the list readers.
    const QList<osvara::core::JsonValue> kinds{
        osvara::core::JsonValue(nullptr),
        osvara::core::JsonValue(osvara::core::JsonArray{1, u"x"_s}),
        osvara::core::JsonValue(osvara::core::JsonObject{}),
        osvara::core::JsonValue(u"  x  "_s),
        osvara::core::JsonValue(qint64(3)),
        osvara::core::JsonValue(3.5),
        osvara::core::JsonValue(true),
        osvara::core::JsonValue(osvara::core::JsonArray{osvara::core::JsonObject{}, nullptr})};
    // Restates the strict rule independently of the reader and answers whether this value must
    // fail under this key.
    const auto strict = [](const QString &key, const osvara::core::JsonValue &v) {
        const bool price = key == u"acquisitionPriceCents"_s || key == u"acquisitionPriceCredits"_s;
        // Null, integers and reals pass, so of the values above the text, the flag, the object and
        // the two lists must fail.
        if (price)
            return !v.isNull() && !v.isInteger() && !v.isDouble();
        // Just null and an object pass; the empty object is accepted although it names no tier.
        if (key == u"billing"_s)
            return !v.isNull() && !v.isMap();
        return false;
    };
    for (const osvara::core::JsonValue &v : kinds) {
        for (const QString &key : entryKeys) {
            // Starts from an entry that reads well on its own, so a failure can be put down to the
            // inserted key.
            osvara::core::JsonObject entry = storetest::object(R"({"manifest":{"id":"p1"}})");
            entry.insert(key, v);
            // An expectation with the key in its message, so one bad key does not hide the others.
            // The loops make 19 keys times 8 values, or 152 reads.
            EXPECT_EQ(ServicePack::fromCatalogJson(entry).hasValue(), !strict(key, v)) << key.toStdString();
        }
        for (const QString &key : manifestKeys) {
            // Built anew for each key, so values from earlier rounds cannot affect this one.
            osvara::core::JsonObject manifest;
            manifest.insert(key, v);
            osvara::core::JsonObject entry;
            entry.insert(u"manifest"_s, manifest);
            const auto read = ServicePack::fromCatalogJson(entry);
            // This one stops the test, since the next step depends on whether the read succeeded.
            ASSERT_EQ(read.hasValue(), !strict(key, v)) << key.toStdString();
            if (read)
                (void)read.value().searchTexts(); // the derived texts are computed for any shape
        }
        // Pairs each nested record with each inner key, including pairs that do not belong
        // together such as auth and showcase. Those must be ignored without harm: 4 records, 10
        // keys and 8 values give 320 reads.
        for (const char *nested : {"providers", "discovery", "presentation", "auth"}) {
            for (const char *inner : {"id", "name", "capabilities", "status", "keywords", "examplePrompts",
                                      "showcase", "storefront", "providerIds", "consentClient"}) {
                osvara::core::JsonObject record;
                record.insert(QString::fromLatin1(inner), v);
                osvara::core::JsonObject manifest;
                // Providers are read as a list, so the record is wrapped in one. As a bare object
                // it would be ignored and its inner keys never reached.
                manifest.insert(QString::fromLatin1(nested),
                                QString::fromLatin1(nested) == u"providers"_s
                                    ? osvara::core::JsonValue(osvara::core::JsonArray{record})
                                    : osvara::core::JsonValue(record));
                osvara::core::JsonObject entry;
                entry.insert(u"manifest"_s, manifest);
                // The strict rule is not consulted, because no key below these records may fail an
                // entry.
                EXPECT_TRUE(ServicePack::fromCatalogJson(entry).hasValue()) << nested << "." << inner;
            }
        }
    }
}
