// What the detail header and the connections rows draw: the button, the ring, the status button
// and its tone, and each provider's subtitle and action.
#include "feature/store/model/service_detail_header_state.h"
#include "feature/store/model/service_provider_row.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;
using Tone = ServiceDetailHeaderState::Tone;
using Action = ServiceProviderRow::Action;

namespace {

// Builds a pack through the catalog reader, so keys left out of the JSON take the reader's
// defaults. An empty object is therefore an acquired pack that is not installed.
ServicePack headerPack(const char *json)
{
    auto read = ServicePack::fromCatalogJson(object(json));
    EXPECT_TRUE(read.hasValue()) << json;
    return read.value();
}

// Chains the two resolvers: the JSON becomes a pack and an optional operation, these become a
// presentation, and the header state is drawn from that. The defaults stand for an idle header
// whose primary action and cancel are both available, so a test passes only the flag it wants to
// change.
ServiceDetailHeaderState header(const char *packJson, const char *operationJson, bool busy = false,
                                bool primary = true, bool cancel = true)
{
    const ServicePack p = headerPack(packJson);
    // Stays empty when operationJson is null, which makes the presentation depend on the pack
    // alone.
    std::optional<SaasPackOperation> op;
    if (operationJson)
        op = SaasPackOperation::fromJson(object(operationJson));
    return ServiceDetailHeaderState::resolve(p, ServiceDetailPresentation::resolve(op, p), busy, primary,
                                             cancel);
}

// The runtime claims to be ready and offline at once, so the tests that use this pack show that
// the offline lifecycle wins.
constexpr const char *offline =
    R"({"manifest":{"name":"Files"},"installed":true,"enabled":true,"runtimeReady":true,"runtimeLifecycle":"offline"})";

TEST(HeaderState, ButtonRingAndStatus)
{
    // Both prices are set to different numbers, 1 cent and 120 credits, so the label shows which
    // one is read.
    const auto priced =
        header(R"({"acquired":false,"acquisitionPriceCents":1,"acquisitionPriceCredits":120})", nullptr);
    EXPECT_EQ(priced.actionLabel, u"Get for 120 credits"_s);
    EXPECT_TRUE(priced.actionEnabled);
    EXPECT_FALSE(priced.showsStatusButton);

    // A busy action keeps its label and blocks the button, so a second press cannot start the same
    // action again.
    const auto busy = header(R"({})", nullptr, true);
    EXPECT_EQ(busy.actionLabel, u"Enable"_s);
    EXPECT_TRUE(busy.actionBusy);
    EXPECT_FALSE(busy.actionEnabled);
    // Here the primary flag alone is false: the button is disabled although nothing is busy.
    EXPECT_FALSE(header(R"({})", nullptr, false, false).actionEnabled);
    // A pending runtime resolves to the unavailable action, which disables the button even with
    // the primary flag on.
    EXPECT_FALSE(
        header(R"({"installed":true,"enabled":true,"runtimeStatus":"pending"})", nullptr).actionEnabled);

    // One percentage gives two values: 33.5 / 100 is 0.335 for the ring, while the text rounds
    // 33.5 up to 34.
    const auto downloading = header(R"({})", R"({"state":"downloading","percentage":33.5})");
    EXPECT_TRUE(downloading.isRunning);
    EXPECT_TRUE(downloading.determinate);
    EXPECT_DOUBLE_EQ(downloading.progress, 0.335);
    EXPECT_TRUE(downloading.showsStopMark);
    EXPECT_TRUE(downloading.cancellable);
    EXPECT_EQ(downloading.statusText, u"Downloading… 34%"_s);
    EXPECT_EQ(downloading.progressAccessibleName, u"Agent setup in progress. Cancel setup"_s);
    EXPECT_EQ(downloading.progressAccessibleValue, u"34 percent"_s);
    // There is status text at this point, but a running operation shows the ring instead of the
    // status button.
    EXPECT_FALSE(downloading.showsStatusButton);
    // A downloading state is not enough to cancel: with the cancel flag false the ring is no
    // longer cancellable.
    EXPECT_FALSE(
        header(R"({})", R"({"state":"downloading","percentage":3})", false, true, false).cancellable);

    // Activating still counts as setup in progress but can no longer be cancelled, so the stop
    // mark goes and the accessible name loses its "Cancel setup" sentence. Without a percentage
    // the accessible value is empty.
    const auto finishing = header(R"({})", R"({"state":"activating"})");
    EXPECT_FALSE(finishing.determinate);
    EXPECT_FALSE(finishing.showsStopMark);
    EXPECT_FALSE(finishing.cancellable);
    EXPECT_EQ(finishing.statusText, u"Finishing setup…"_s);
    EXPECT_EQ(finishing.progressAccessibleName, u"Agent setup in progress"_s);
    EXPECT_EQ(finishing.progressAccessibleValue, u""_s);

    const auto enabled = header(R"({})", R"({"kind":"enable","state":"ready"})");
    EXPECT_TRUE(enabled.showsStatusButton);
    EXPECT_EQ(enabled.statusTitle, u"Agent enabled"_s);
    // A finished enable carries no detail of its own, so the header falls back to this general
    // sentence.
    EXPECT_EQ(enabled.statusMessage, u"This status may affect setup or availability."_s);
    // The pack itself is not installed here, so a ready operation gives the info tone. The active
    // tone needs an active pack, as the sync case of the next test shows.
    EXPECT_EQ(enabled.tone, Tone::info);
    EXPECT_FALSE(enabled.warningIcon);
}

TEST(HeaderState, OfflineIsAmberAndErrorsRed)
{
    const auto amber = header(offline, nullptr);
    EXPECT_EQ(amber.actionLabel, u"Check again"_s);
    EXPECT_EQ(amber.tone, Tone::warning);
    EXPECT_TRUE(amber.warningIcon);
    EXPECT_EQ(amber.statusAccessibleName, u"Show Agent status: Osvara is temporarily offline"_s);
    // Same offline pack, now with a failed operation: the error outranks the offline state,
    // turning the tone from warning to error and the label from "Check again" to "Try again".
    const auto red = header(offline, R"({"kind":"sync","state":"failed"})");
    EXPECT_EQ(red.tone, Tone::error);
    EXPECT_EQ(red.actionLabel, u"Try again"_s);
    EXPECT_TRUE(red.warningIcon);
    const auto green =
        header(R"({"installed":true,"enabled":true,"runtimeReady":true,"runtimeStatus":"ready"})",
               R"({"kind":"sync","state":"ready"})");
    EXPECT_EQ(green.tone, Tone::active);
}

// Each provider stands for one row state: gmail is connected, calendar has expired, drive reports
// an error, x is connected but not released yet, and notes has no connection record.
constexpr const char *workspace =
    R"({"manifest":{"auth":{"type":"google-workspace","connectionModel":"single-connection",
    "providerIds":["gmail","calendar","drive","x","notes"]},
    "providers":[{"id":"gmail","name":"Gmail","capabilities":["read_mail"],"logoUrl":"https://l/g.svg?v=2"},
                 {"id":"calendar","name":"Calendar","logoUrl":"https://l/c.SVG"},
                 {"id":"drive","name":"Drive","capabilities":["drive"]},
                 {"id":"x","name":"","status":"COMING SOON"},
                 {"id":"notes","name":"notes","capabilities":["auth"]}]},
    "connectionStatus":[{"providerId":"gmail","status":"Connected"},{"providerId":"calendar","status":"expired"},
                        {"providerId":"drive","status":"error","lastError":" Access was revoked. "},
                        {"providerId":"x","status":"connected"}]})";

TEST(ProviderRows, SubtitlesActionsAndBusyButtons)
{
    // The first flag says whether the Agent is active and the second whether provider
    // authorization is available; the inactive and noAuth contexts below turn them off one at a
    // time.
    ServiceProviderRow::Context active{true, true, {}, false, true, true};
    const auto rows = ServiceProviderRow::rowsOf(headerPack(workspace), active);
    // Asserted rather than expected, because the checks below index up to row 4.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].action, Action::manage);
    EXPECT_EQ(rows[0].actionLabel, u"Enabled"_s);
    EXPECT_EQ(rows[0].actionAccessibleName, u"Manage Gmail connection"_s);
    EXPECT_FALSE(rows[0].vectorLogo); // a query makes a provider logo raster
    EXPECT_EQ(rows[0].subtitle, u"Read Mail"_s);
    // The upper-case .SVG ending still counts as a vector logo.
    EXPECT_TRUE(rows[1].vectorLogo);
    EXPECT_TRUE(rows[1].needsAttention);
    // Calendar lists no capabilities and its expired record has no error text, so the row uses a
    // sentence of its own.
    EXPECT_EQ(rows[1].subtitle, u"View and manage your schedule"_s);
    EXPECT_EQ(rows[1].actionLabel, u"Fix access"_s);
    // The connection's error, trimmed, is shown in place of the drive capability.
    EXPECT_EQ(rows[2].subtitle, u"Access was revoked."_s);
    // The coming soon status wins over the connected record of x, and its upper-case spelling is
    // accepted.
    EXPECT_EQ(rows[3].action, Action::soon);
    EXPECT_EQ(rows[3].subtitle, u"Coming soon"_s);
    // With an empty name the initial is P, not the X of the id.
    EXPECT_EQ(rows[3].initial, u"P"_s);
    // The sole capability of notes is auth, which is hidden from users, so the general text is
    // left.
    EXPECT_EQ(rows[4].subtitle, u"Optional connection"_s);
    EXPECT_EQ(rows[4].actionLabel, u"Enable"_s);
    EXPECT_TRUE(rows[4].actionEnabled);

    ServiceProviderRow::Context acting = active;
    // The padded id still matches the notes provider, so ids are compared without outer spaces.
    acting.busyProviderId = u" notes "_s;
    const auto one = ServiceProviderRow::rowsOf(headerPack(workspace), acting);
    EXPECT_TRUE(one[4].actionBusy);
    EXPECT_FALSE(one[4].actionEnabled);
    EXPECT_TRUE(one[1].actionEnabled);
    // Copied from acting, so notes is still the busy provider. A running authorization blocks the
    // other rows too, but the busy mark stays on notes.
    ServiceProviderRow::Context connecting = acting;
    connecting.authorizationBusy = true;
    const auto busy = ServiceProviderRow::rowsOf(headerPack(workspace), connecting);
    EXPECT_TRUE(busy[4].actionBusy);
    EXPECT_FALSE(busy[4].actionEnabled);
    EXPECT_FALSE(busy[1].actionBusy);
    EXPECT_FALSE(busy[1].actionEnabled);
    EXPECT_FALSE(busy[0].actionEnabled);

    ServiceProviderRow::Context inactive{false, true, {}, false, true, true};
    const auto locked = ServiceProviderRow::rowsOf(headerPack(workspace), inactive);
    // An inactive Agent locks even the gmail row, which has a working connection.
    EXPECT_EQ(locked[0].action, Action::padlock);
    EXPECT_EQ(locked[0].actionAccessibleName, u"Enable the Agent before using this provider"_s);
    // Coming soon also wins over the padlock.
    EXPECT_EQ(locked[3].action, Action::soon);
    EXPECT_EQ(ServiceProviderRow::sectionSubtitle(false),
              u"Enable this Agent before connecting your apps."_s);

    ServiceProviderRow::Context noAuth{true, false, {}, false, true, true};
    EXPECT_EQ(ServiceProviderRow::rowsOf(headerPack(workspace), noAuth)[0].action, Action::none);
    // Without an auth block in the manifest no provider is offered to the user, so there are no
    // rows although the context is active.
    EXPECT_TRUE(ServiceProviderRow::rowsOf(headerPack(R"({"manifest":{"providers":[{"id":"a"}]}})"), active)
                    .isEmpty());
}

} // namespace
