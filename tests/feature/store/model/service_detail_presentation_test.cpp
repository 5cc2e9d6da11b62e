// What the agent detail header shows: the pack alone, then each operation state over it, and the
// runtime and provider rules it reads.
#include "feature/store/model/service_detail_presentation.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

using A = ServicePrimaryAction;

// Reads a fixture the way the catalog does, so each case states the keys that matter and the rest
// take defaults. The failing JSON is printed with the failure, since many cases share this helper.
ServicePack pack(const char *json)
{
    auto read = ServicePack::fromCatalogJson(object(json));
    EXPECT_TRUE(read.hasValue()) << json;
    return read.value();
}

// A null pointer means that no operation exists, which is not the same as an operation with empty
// fields. The base cases pass null to test the pack alone.
std::optional<SaasPackOperation> operation(const char *json)
{
    if (!json)
        return std::nullopt;
    return SaasPackOperation::fromJson(object(json));
}

// An installed, enabled, ready pack at version 1.2.0.
constexpr const char *activeJson =
    R"({"manifest":{"id":"p"},"installed":true,"enabled":true,"runtimeReady":true,"runtimeStatus":"ready",
        "runtimeHealth":"healthy","activeRuntimeVersion":"1.2.0"})";

// One row of the table: the two JSON inputs, then what the resolved presentation must hold. Rows
// are filled by position, so a new field belongs at the end or in each existing row as well.
struct PresentationCase {
    // Becomes part of the test's name, so it must be unique within its suite and made of letters
    // and digits.
    const char *name;
    const char *pack;
    // Null when the pack is shown without an operation. The test also derives from this whether
    // the presentation must carry one.
    const char *operation;
    A action;
    const char16_t *label;
    // An empty text means that the header has no status to show.
    const char16_t *status;
    // No detail and an empty detail are different results: a failed operation of unknown kind
    // expects an empty string, while most cases without a detail expect no value.
    std::optional<QString> detail;
    // Can be true while the button offers a retry: a failed update leaves the earlier version
    // running.
    bool isActive;
    bool isError;
};

class Presentation : public ::testing::TestWithParam<PresentationCase> {};

// Resolves the pair once and compares each visible part with the table. Plain expectations are
// used, so one run reports all the parts that differ for a case.
TEST_P(Presentation, ResolvesFromPackAndOperation)
{
    const PresentationCase &c = GetParam();
    const ServiceDetailPresentation p =
        ServiceDetailPresentation::resolve(operation(c.operation), pack(c.pack));
    // Compared through the text form, so this also relies on toString giving each action its own
    // text.
    EXPECT_EQ(toString(p.action), toString(c.action));
    EXPECT_EQ(p.actionLabel, QString::fromUtf16(c.label));
    EXPECT_EQ(p.statusText, QString::fromUtf16(c.status));
    // Compares the optionals themselves, so an empty string does not pass for a missing detail.
    EXPECT_EQ(p.detail, c.detail);
    EXPECT_EQ(p.isActive, c.isActive);
    EXPECT_EQ(p.isError, c.isError);
    // The presentation keeps the operation it was given. For rows with an operation this also
    // shows that the JSON was read into one.
    EXPECT_EQ(p.operation.has_value(), c.operation != nullptr);
}

// The pack decides alone here, and several rows fix an order of precedence. Incompatible comes
// before install, so a pack that is not installed asks for an Osvara update. Offline comes before
// failed, so offlineWhileFailed offers "Check again" and is no error. An update replaces the
// disable action on a ready pack. Runtime status is matched without regard to case or outer
// spaces, as " Incompatible " shows. The last two rows share a status, but only the unhealthy one
// has a detail, since an unready pack without a reported failure has nothing to explain.
INSTANTIATE_TEST_SUITE_P(
    Base, Presentation,
    ::testing::Values(
        PresentationCase{"free", R"({"acquired":false})", nullptr, A::acquire, u"Get for free", u"",
                         std::nullopt, false, false},
        PresentationCase{"priced",
                         R"({"acquired":false,"acquisitionPriceCents":999,"acquisitionPriceCredits":120})",
                         nullptr, A::acquire, u"Get for 120 credits", u"", std::nullopt, false, false},
        PresentationCase{"incompatibleNotInstalled",
                         R"({"runtimeStatus":" Incompatible ","runtimeError":"too old"})", nullptr,
                         A::unavailable, u"Update Osvara", u"Osvara runtime update required", u"too old"_s,
                         false, false},
        PresentationCase{"notInstalled", R"({})", nullptr, A::install, u"Enable", u"", std::nullopt, false,
                         false},
        PresentationCase{"notEnabled", R"({"installed":true})", nullptr, A::turnOn, u"Enable", u"",
                         std::nullopt, false, false},
        PresentationCase{
            "offlineWhileFailed",
            R"({"installed":true,"enabled":true,"runtimeLifecycle":"offline","runtimeStatus":"failed"})",
            nullptr, A::checkAgain, u"Check again", u"Osvara is temporarily offline",
            u"This service is enabled in Osvara but not ready in the runtime yet."_s, false, false},
        PresentationCase{
            "incompatibleInstalled",
            R"({"installed":true,"enabled":true,"runtimeReady":true,"runtimeStatus":"INCOMPATIBLE "})",
            nullptr, A::unavailable, u"Update Osvara", u"Osvara runtime update required", std::nullopt, true,
            false},
        PresentationCase{"pending", R"({"installed":true,"enabled":true,"runtimeStatus":"pending"})", nullptr,
                         A::unavailable, u"Checking…", u"Checking setup…", std::nullopt, false, false},
        PresentationCase{"ready", activeJson, nullptr, A::disable, u"Disable", u"", std::nullopt, true,
                         false},
        PresentationCase{
            "update",
            R"({"installed":true,"enabled":true,"runtimeReady":true,"runtimeStatus":"ready","hasUpdate":true})",
            nullptr, A::update, u"Update", u"", std::nullopt, true, false},
        PresentationCase{
            "unhealthy",
            R"({"installed":true,"enabled":true,"runtimeReady":true,"runtimeHealth":"Unhealthy"})", nullptr,
            A::retry, u"Try again", u"Setup needs attention",
            u"This service is enabled in Osvara but not ready in the runtime yet."_s, false, true},
        PresentationCase{"notReadyNoError", R"({"installed":true,"enabled":true})", nullptr, A::retry,
                         u"Try again", u"Setup needs attention", std::nullopt, false, true}),
    [](const auto &p) { return std::string(p.param.name); });

// A running operation changes the status and leaves the pack's own button in place. Error codes
// are matched exactly: RUNTIME_DISCONNECTED gives the restart text, while its lower-case form
// falls back to "Preparing update…". An unknown state such as swapping takes its text from the
// kind. A queued disable already makes the pack inactive, whereas a sync or update keeps it
// active. A failure turns the button into a retry over an active pack, but an uninstalled pack
// keeps install. The failure detail first names the version still enabled, then adds the friendly
// reason if there is one.
INSTANTIATE_TEST_SUITE_P(
    Operations, Presentation,
    ::testing::Values(
        PresentationCase{
            "downloading", R"({})",
            R"({"kind":"enable","state":"downloading","percentage":33.5,"downloadedBytes":1024,"totalBytes":2048})",
            A::install, u"Enable", u"Downloading… 34%", u"1.0 KB of 2.0 KB"_s, false, false},
        PresentationCase{"downloadingNoPercent", R"({})", R"({"kind":"enable","state":"downloading"})",
                         A::install, u"Enable", u"Downloading…", std::nullopt, false, false},
        PresentationCase{"syncKeepsActive", activeJson, R"({"kind":"sync","state":"activating"})", A::disable,
                         u"Disable", u"Finishing setup…", std::nullopt, true, false},
        PresentationCase{"disableNotActive", activeJson, R"({"kind":"disable","state":"queued"})", A::disable,
                         u"Disable", u"Preparing to turn off…", std::nullopt, false, false},
        PresentationCase{"timeout", R"({})",
                         R"({"kind":"enable","state":"queued","error":{"code":"RUNTIME_PROGRESS_TIMEOUT"}})",
                         A::install, u"Enable", u"Runtime did not respond. Retrying…", std::nullopt, false,
                         false},
        PresentationCase{"restartCodeExact", R"({})",
                         R"({"kind":"update","state":"queued","error":{"code":"runtime_disconnected"}})",
                         A::install, u"Enable", u"Preparing update…", std::nullopt, false, false},
        PresentationCase{"disconnected", R"({})",
                         R"({"kind":"rollback","state":"queued","error":{"code":"RUNTIME_DISCONNECTED"}})",
                         A::install, u"Enable", u"Runtime restarted. Retrying…", std::nullopt, false, false},
        PresentationCase{"waiting", R"({})", R"({"kind":"enable","state":"waiting_for_runtime"})", A::install,
                         u"Enable", u"Waiting for Osvara to be ready…",
                         u"Installation will continue when the runtime is available."_s, false, false},
        PresentationCase{"starting", R"({})", R"({"kind":"enable","state":"starting_runtime"})", A::install,
                         u"Enable", u"Getting Osvara ready…", std::nullopt, false, false},
        PresentationCase{"extractingUpdate", activeJson, R"({"kind":"update","state":"extracting"})",
                         A::disable, u"Disable", u"Updating…", std::nullopt, true, false},
        PresentationCase{"verifyingEnable", R"({})", R"({"kind":"enable","state":"verifying"})", A::install,
                         u"Enable", u"Installing…", std::nullopt, false, false},
        PresentationCase{"unknownStateRollback", activeJson, R"({"kind":"rollback","state":"swapping"})",
                         A::disable, u"Disable", u"Restoring…", std::nullopt, true, false},
        PresentationCase{
            "failedUpdateStillEnabled", activeJson,
            R"({"kind":"update","state":"failed","error":{"code":"HEALTH_CHECK_FAILED"}})", A::retry,
            u"Try again", u"Update failed",
            u"Version 1.2.0 is still enabled. The Agent was downloaded but failed its startup health check."_s,
            true, true},
        PresentationCase{"failedSyncNoFriendly", activeJson, R"({"kind":"sync","state":"failed"})", A::retry,
                         u"Try again", u"Could not finish setup", u"Version 1.2.0 is still enabled."_s, true,
                         true},
        PresentationCase{"failedUnknownKind", R"({})", R"({"kind":"install","state":"failed"})", A::install,
                         u"Enable", u"Could not enable Agent", u""_s, false, true},
        PresentationCase{"failedDisable", activeJson,
                         R"({"kind":"disable","state":"failed","error":{"message":"no"}})", A::retry,
                         u"Try again", u"Could not turn off Agent", u"no"_s, true, true},
        PresentationCase{"cancelledEnable", R"({})", R"({"kind":"enable","state":"cancelled"})", A::install,
                         u"Enable", u"Setup cancelled", std::nullopt, false, false},
        PresentationCase{"cancelledUpdate", activeJson, R"({"kind":"update","state":"cancelled"})",
                         A::disable, u"Disable", u"Update cancelled", std::nullopt, true, false},
        PresentationCase{"readyRollback", activeJson, R"({"kind":"rollback","state":"ready"})", A::disable,
                         u"Disable", u"Previous version restored", std::nullopt, true, false},
        PresentationCase{"readyEnable", R"({})", R"({"kind":"enable","state":"ready"})", A::install,
                         u"Enable", u"Agent enabled", std::nullopt, false, false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(Presentation, ProgressIsDeterminateOnlyWhileDownloadingWithAPercentage)
{
    // An empty entry is enough, because the progress rules read the operation and not the pack.
    const ServicePack p = pack("{}");
    const auto downloading =
        ServiceDetailPresentation::resolve(operation(R"({"state":"downloading","percentage":33.5})"), p);
    EXPECT_TRUE(downloading.isRunning());
    EXPECT_TRUE(downloading.canCancel());
    // Asserted so that the next line never dereferences an empty optional.
    ASSERT_TRUE(downloading.progress());
    // The percentage is scaled to a fraction without rounding, 33.5 / 100 = 0.335; rounding to 34
    // happens in the status text alone.
    EXPECT_DOUBLE_EQ(*downloading.progress(), 0.335);
    // Activation is past the point where setup can be stopped, so running and cancellable are
    // separate answers.
    const auto activating = ServiceDetailPresentation::resolve(operation(R"({"state":"activating"})"), p);
    EXPECT_TRUE(activating.isRunning());
    EXPECT_FALSE(activating.canCancel());
    EXPECT_FALSE(activating.progress());
    // The percentage of 50 is left over from before the failure and must not bring the progress
    // ring back.
    const auto failed =
        ServiceDetailPresentation::resolve(operation(R"({"state":"failed","percentage":50})"), p);
    EXPECT_FALSE(failed.isRunning());
    EXPECT_FALSE(failed.hasDeterminateProgress());
    // The text form includes the type name, which matters to code that compares or stores it.
    EXPECT_EQ(toString(ServicePrimaryAction::checkAgain), u"ServicePrimaryAction.checkAgain"_s);
    // Guards the encoding of the source: the ellipsis must be one UTF-16 unit. If the compiler
    // read the file in another character set, its three UTF-8 bytes would become several units and
    // the expected texts in the tables would be wrong.
    EXPECT_EQ(u"…"_s.size(), 1);
}

// One pack and the three runtime answers expected from it. The answers are tested together so that
// a status meant for one of them cannot quietly switch on another.
struct RuleCase {
    const char *name;
    const char *pack;
    // Needs an installed and enabled pack as well as a bad status, as the first two cases show.
    bool failure;
    bool pending;
    // Covers an offline, failed or incompatible runtime, and does not depend on the pack being
    // enabled.
    bool unavailable;
};
class RuntimeRules : public ::testing::TestWithParam<RuleCase> {};
// Reads all three rules from one pack, so each case also proves which rules stay false.
TEST_P(RuntimeRules, ReadTheNormalisedRuntimeFields)
{
    const ServicePack p = pack(GetParam().pack);
    EXPECT_EQ(p.hasRuntimeFailure(), GetParam().failure);
    EXPECT_EQ(p.runtimeSetupPending(), GetParam().pending);
    EXPECT_EQ(p.runtimeTemporarilyUnavailable(), GetParam().unavailable);
}
// The first two rows differ in enabled, and only the enabled one counts as a failure, even with
// its status written " FAILED ". Reconciling counts as pending on a pack that is not installed.
// The unavailable answer can come from either field: the lifecycle " Error" or the statuses
// unavailable and incompatible. The plain row shows that the defaults trigger none of the rules.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeRules,
    ::testing::Values(
        RuleCase{"failedButNotEnabled", R"({"installed":true,"runtimeStatus":"failed"})", false, false,
                 false},
        RuleCase{"failedEnabled", R"({"installed":true,"enabled":true,"runtimeStatus":" FAILED "})", true,
                 false, false},
        RuleCase{"reconciling", R"({"runtimeStatus":"Reconciling"})", false, true, false},
        RuleCase{"errorLifecycle", R"({"runtimeLifecycle":" Error"})", false, false, true},
        RuleCase{"unavailableStatus", R"({"runtimeStatus":"unavailable"})", false, false, true},
        RuleCase{"incompatibleSpaced", R"({"runtimeStatus":"  InCompatible "})", false, false, true},
        RuleCase{"plain", R"({})", false, false, false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(PackRules, ProvidersAuthAndDescriptions)
{
    // The auth block names gmail and cal but not drive, the auth type is in mixed case, and the
    // gmail provider's id is padded. The checks below depend on each of these oddities.
    const ServicePack google = pack(
        R"({"manifest":{"id":"g","description":"  Mail   and calendar  ",
             "auth":{"type":"Google-Workspace","connectionModel":"single-connection","providerIds":["gmail","cal"]},
             "providers":[{"id":"cal","name":"Calendar","capabilities":["read_events","auth"],"status":"Coming Soon"},
                          {"id":"drive","name":"Drive"},
                          {"id":" gmail ","name":"Gmail","capabilities":["send-mail","read__mail","AUTH"]}]},
            "connectionStatus":[{"providerId":"gmail","status":"Connected"}]})");
    // Mixed case in the type does not matter; Google-Workspace with the single-connection model is
    // accepted.
    EXPECT_TRUE(google.supportsProviderAuth());
    // Keeps the providers whose trimmed id appears in providerIds, so drive is dropped. The order
    // follows the providers list, which puts cal first although providerIds starts with gmail.
    const auto providers = google.userFacingProviders();
    ASSERT_EQ(providers.size(), 2);
    EXPECT_EQ(providers[0].id(), u"cal"_s);
    EXPECT_EQ(providers[1].id(), u"gmail"_s);
    EXPECT_TRUE(google.hasUserFacingConnections());
    // One connected record is enough although cal has none, and the capital C of its status is
    // ignored.
    EXPECT_TRUE(google.isConnected());
    EXPECT_TRUE(providers[0].isComingSoon());
    // The release status replaces the capabilities, so read_events is not advertised before it can
    // be used.
    EXPECT_EQ(providers[0].displayCapabilitiesSummary(), u"Coming soon"_s);
    // Runs of separators collapse, so read__mail becomes "Read Mail", and AUTH is hidden whatever
    // its case.
    EXPECT_EQ(providers[1].displayCapabilitiesSummary(), u"Send Mail, Read Mail"_s);
    EXPECT_EQ(google.detailDescription(), u"Mail and calendar"_s);
    // This manifest has no presentation details, so the tidied description takes their place.
    EXPECT_EQ(google.presentationDetails(), u"Mail and calendar"_s);

    // Type and model match the pack above, but there are no providerIds and another consentClient
    // is named. Provider auth is then refused and no provider is shown, although the manifest
    // lists one.
    const ServicePack noIds =
        pack(R"({"manifest":{"auth":{"type":"google-workspace","connectionModel":"single-connection",
             "consentClient":"other"},"providers":[{"id":"a"}]},"connectionStatus":[{"status":"pending"}]})");
    EXPECT_FALSE(noIds.supportsProviderAuth());
    EXPECT_TRUE(noIds.userFacingProviders().isEmpty());
    // A connection record by itself does not make the pack connected; here its status is still
    // pending.
    EXPECT_FALSE(noIds.isConnected());
    EXPECT_EQ(noIds.userFacingProviders().size(), 0);

    // The status is written without a space and still reads as coming soon. With no description, a
    // default sentence is used.
    const ServicePack bare = pack(R"({"manifest":{"providers":[{"id":"a","status":"comingsoon"}]}})");
    EXPECT_EQ(bare.detailDescription(), u"Use this service inside Osvara."_s);
    EXPECT_FALSE(bare.supportsProviderAuth());
    EXPECT_EQ(bare.providers()[0].displayCapabilitiesSummary(), u"Coming soon"_s);
    // Hiding auth leaves this provider with an empty list, which gets its own text instead of a
    // blank line.
    const ServicePack noCaps = pack(R"({"manifest":{"providers":[{"id":"a","capabilities":["auth"]}]}})");
    EXPECT_EQ(noCaps.providers()[0].displayCapabilitiesSummary(), u"No capabilities listed"_s);

    const ServicePack described = pack(R"({"manifest":{"presentation":{"details":"Shown"}}})");
    EXPECT_EQ(described.presentationDetails(), u"Shown"_s);
    // The text repeats one word, so the cut can be counted: 33 words and 32 spaces make 164
    // characters, and the three dots added after them make 167.
    const ServicePack longText = pack(
        R"({"manifest":{"description":"word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word word"}})");
    EXPECT_EQ(longText.detailDescription().size(), 167);
    // Shows that the cut falls between words, with no space left before the dots.
    EXPECT_TRUE(longText.detailDescription().endsWith(u"word..."_s));
}

TEST(PackRules, ReadyForUseNeedsAnActiveRuntimeAndEnablingNeedsEntitlement)
{
    EXPECT_TRUE(pack(activeJson).isReadyForUse());
    // A pack that is already enabled cannot be enabled again, so the two answers are never both
    // true for it.
    EXPECT_FALSE(pack(activeJson).canBeEnabled());
    // A version of spaces counts as no version, and without a version there is no active runtime.
    EXPECT_FALSE(pack(R"({"installed":true,"enabled":true,"runtimeReady":true,"installedVersion":" "})")
                     .isReadyForUse());
    // The installed version stands in for the missing active runtime version, so this pack is
    // ready.
    EXPECT_TRUE(pack(R"({"installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1"})")
                    .isReadyForUse());
    // Everything about the runtime is in order here; the missing entitlement alone keeps the pack
    // from being ready.
    EXPECT_FALSE(
        pack(
            R"({"acquired":false,"installed":true,"enabled":true,"runtimeReady":true,"activeRuntimeVersion":"1"})")
            .isReadyForUse());
    // An absent acquired key reads as true, so this pack is entitled and installed but not yet
    // enabled.
    EXPECT_TRUE(pack(R"({"installed":true})").canBeEnabled());
    EXPECT_FALSE(pack(R"({"acquired":false})").canBeEnabled());
}

TEST(PackRules, FailureMessagePrefersTheRuntimeError)
{
    // The error text is reported, trimmed, although the pack is neither installed nor enabled, so
    // it does not depend on the failure rule.
    EXPECT_EQ(pack(R"({"runtimeError":"  disk  "})").runtimeFailureMessage(),
              std::optional<QString>(u"disk"_s));
    // The failure rule holds but the runtime gave no text, so a general sentence fills in.
    EXPECT_EQ(
        pack(R"({"installed":true,"enabled":true,"runtimeHealth":"unhealthy"})").runtimeFailureMessage(),
        std::optional<QString>(u"This service is enabled in Osvara but not ready in the runtime yet."_s));
    // The same poor health on a pack that is not enabled is no failure, so there is no message at
    // all.
    EXPECT_EQ(pack(R"({"runtimeHealth":"unhealthy"})").runtimeFailureMessage(), std::nullopt);
}

} // namespace
