// The setup controller against a held HTTP transport and a fake realtime socket: loading the
// configuration and time zones, the time-zone test and search, step moves, submission and the
// progress events of the workspace preparation.
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "onboarding_test_kit.h"
#include "wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;
using osvara::onboarding::test::FakeProgressSocket;
using osvara::onboarding::test::HeldProfile;

namespace {

const QString zonesPath = u"/users/onboarding/timezones"_s;
const QString configPath = u"/users/onboarding/config"_s;

// Drives the real setup controller with replies the test releases by hand. The controller is
// declared after the transport and the socket, so it is destroyed before the things it points to.
class SetupController : public ::testing::Test {
protected:
    HeldProfile http;
    FakeProgressSocket socket;
    // Read through a lambda at the time of use, so a test can drop or change the token after SetUp
    // has built the controller.
    std::optional<QString> token = u"access-1"_s;
    // The answer the token refresh gives. Left empty, the refresh completes but yields no token.
    std::optional<QString> refreshed;
    int refreshes = 0;
    std::unique_ptr<OnboardingSetupController> controller;
    int changes = 0;

    void SetUp() override
    {
        OnboardingSetupController::Services s;
        s.profile = http.service;
        s.socket = &socket;
        s.token = [this] { return token; };
        s.refreshToken = [this] {
            ++refreshes;
            return core::Future<std::optional<QString>>::ready(refreshed);
        };
        // The padding is deliberate: the connection is later expected to carry "device-9", which
        // shows that the controller trims the id.
        s.deviceId = [] { return std::optional<QString>(u" device-9 "_s); };
        s.address = u"http://backend.test"_s;
        controller = std::make_unique<OnboardingSetupController>(std::move(s));
        QObject::connect(controller.get(), &OnboardingSetupController::stateChanged, controller.get(),
                         [this] { ++changes; });
    }

    const OnboardingSetupUiState &state() const { return controller->state(); }

    // Runs initialize with the given time-zone and configuration replies (none: a transport failure).
    void initializeWith(const std::optional<QJsonValue> &zones, const std::optional<QJsonObject> &config)
    {
        // Both requests go out before either is answered, and both loading flags are up at once.
        // The checks below rely on this, since nothing has been awaited yet.
        auto done = controller->initialize();
        EXPECT_TRUE(state().loadingConfig);
        EXPECT_TRUE(state().loadingTimezones);
        // Guards the index lookups that follow. A failed ASSERT leaves this helper only, not the
        // test that called it.
        ASSERT_EQ(http.transport->count(zonesPath) > 0 && http.transport->count(configPath) > 0, true);
        // The newest request to the path is taken, because several tests load more than once and
        // the earlier requests stay in the held list.
        const size_t z = http.transport->last(zonesPath);
        const size_t c = http.transport->last(configPath);
        // A search uses the same path with a q parameter; the empty query is what tells the full
        // load from a search.
        EXPECT_TRUE(http.transport->held[z].request.query.isEmpty());
        if (zones)
            http.transport->answerData(z, QJsonObject{{u"timezones"_s, *zones}});
        else
            http.transport->fail(z);
        if (config)
            http.transport->answerData(c, *config);
        else
            http.transport->fail(c);
        osvara::test::await(done);
    }
};

// Gives n distinct names starting at Zone/100, so zoneArray(28) ends with Zone/127. None of them
// collides with the real zone names the tests add.
QJsonArray zoneArray(int n)
{
    QJsonArray zones;
    for (int i = 0; i < n; ++i)
        zones.append(QString(u"Zone/"_s + QString::number(100 + i)));
    return zones;
}

// The reply has 28 + 4 = 32 entries; the blank one and the null are dropped, which leaves 30.
// Places 0 to 27 hold the numbered zones, so London sits at 28 and Lagos at 29. London keeps its
// surrounding spaces: trimming decides whether an entry is blank but does not alter what is
// stored.
TEST_F(SetupController, ThirtyZonesGiveTwentyFourSuggestionsAndBlankOnesAreDropped)
{
    QJsonArray zones = zoneArray(28);
    zones.insert(3, u"   "_s);
    zones.append(u"  Europe/London "_s);
    zones.append(QJsonValue());
    zones.append(u"Africa/Lagos"_s);
    initializeWith(zones, QJsonObject{{u"catalogVersion"_s, 2.6}});
    EXPECT_FALSE(state().loadingConfig);
    EXPECT_FALSE(state().loadingTimezones);
    ASSERT_EQ(state().timezones.size(), 30);
    EXPECT_EQ(state().timezones.at(28), u"  Europe/London "_s);
    EXPECT_EQ(state().timezoneSuggestions, state().timezones.mid(0, 24));
    // 2.6 is rounded to the nearest whole number, not cut down to 2.
    EXPECT_EQ(state().catalogVersion, 3);
    // The lookup trims its input and ignores case, and a blank input is not supported even though
    // blank entries were in the reply.
    EXPECT_TRUE(controller->isSupportedTimezone(u" africa/LAGOS "_s));
    EXPECT_FALSE(controller->isSupportedTimezone(u"   "_s));
}

struct VersionCase {
    const char *name;
    QJsonObject config;
    int version;
    bool listsReplaced;
};

class CatalogVersion : public SetupController, public ::testing::WithParamInterface<VersionCase> {};

// The first load leaves version 5 and two zones, and the second offers three zones. The size of
// the list therefore tells whether the second load was taken: a text or list as version rejects
// the whole load, zones included, while an absent version is accepted and reads as 1.
TEST_P(CatalogVersion, ANumberIsRoundedAnythingElseKeepsThePrevious)
{
    initializeWith(zoneArray(2), QJsonObject{{u"catalogVersion"_s, 5}});
    ASSERT_EQ(state().catalogVersion, 5);
    initializeWith(zoneArray(3), GetParam().config);
    EXPECT_EQ(state().catalogVersion, GetParam().version);
    EXPECT_EQ(state().timezones.size(), GetParam().listsReplaced ? 3 : 2);
    EXPECT_FALSE(state().loadingConfig);
    EXPECT_FALSE(state().loadingTimezones);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogVersion,
                         ::testing::Values(VersionCase{"real", {{u"catalogVersion"_s, 2.6}}, 3, true},
                                           VersionCase{"absent", {}, 1, true},
                                           VersionCase{"text", {{u"catalogVersion"_s, u"2"_s}}, 5, false},
                                           VersionCase{
                                               "list", {{u"catalogVersion"_s, QJsonArray{2}}}, 5, false}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(SetupController, AFailedLoadKeepsTheListsAndEndsTheFlags)
{
    initializeWith(zoneArray(4), QJsonObject{{u"catalogVersion"_s, 2}});
    // The configuration arrives but the zones do not, and version 7 is not taken. The two replies
    // are applied together or not at all.
    initializeWith(std::nullopt, QJsonObject{{u"catalogVersion"_s, 7}});
    EXPECT_EQ(state().timezones.size(), 4);
    EXPECT_EQ(state().catalogVersion, 2);
    EXPECT_FALSE(state().loadingConfig);
    initializeWith(QJsonValue(u"Europe/London"_s), std::nullopt);
    // Here it is the configuration that fails, so the odd zones value is not applied either and
    // the four zones remain.
    EXPECT_EQ(state().timezones.size(), 4);
    // A list that is not a list reads as empty.
    initializeWith(QJsonValue(u"Europe/London"_s), QJsonObject{});
    EXPECT_TRUE(state().timezones.isEmpty());
    EXPECT_EQ(state().catalogVersion, 1);
}

TEST_F(SetupController, OnlyTheLatestSearchChangesTheSuggestions)
{
    initializeWith(zoneArray(30), QJsonObject{});
    auto lon = controller->searchTimezones(u" lon "_s);
    EXPECT_TRUE(state().searchingTimezones);
    auto lond = controller->searchTimezones(u"lond"_s);
    // Places 0 and 1 are the two loading requests, 2 is the search for "lon" and 3 the one for
    // "lond".
    ASSERT_EQ(http.transport->held.size(), 4u);
    EXPECT_EQ(http.transport->held[2].request.query.queryItemValue(u"q"_s), u"lon"_s);
    EXPECT_EQ(http.transport->held[3].request.query.queryItemValue(u"q"_s), u"lond"_s);
    // The newer search is answered first, so the older reply arrives late and would overwrite the
    // better list if replies were applied as they came.
    http.transport->answerData(3, QJsonObject{{u"timezones"_s, QJsonArray{u"Europe/London"_s}}});
    osvara::test::await(lond);
    EXPECT_EQ(state().timezoneSuggestions, QStringList{u"Europe/London"_s});
    EXPECT_FALSE(state().searchingTimezones);
    http.transport->answerData(
        2, QJsonObject{{u"timezones"_s, QJsonArray{u"America/Londrina"_s, u"Asia/Lonely"_s}}});
    osvara::test::await(lon);
    // The stale reply completes its own future but changes nothing in the state.
    EXPECT_EQ(state().timezoneSuggestions, QStringList{u"Europe/London"_s});
}

TEST_F(SetupController, AnEmptyOrFailedSearchClearsTheSuggestions)
{
    initializeWith(zoneArray(30), QJsonObject{});
    auto failing = controller->searchTimezones(u"par"_s);
    http.transport->fail(http.transport->last(zonesPath));
    osvara::test::await(failing);
    EXPECT_FALSE(state().searchingTimezones);
    EXPECT_TRUE(state().timezoneSuggestions.isEmpty());

    // Left unanswered on purpose, to be overtaken by the blank search below.
    auto pending = controller->searchTimezones(u"ber"_s);
    const size_t before = http.transport->held.size();
    osvara::test::await(controller->searchTimezones(u"   "_s));
    EXPECT_EQ(http.transport->held.size(), before); // an empty query sends nothing
    EXPECT_FALSE(state().searchingTimezones);
    // The blank search added no request, so before - 1 is still the place of the search for "ber".
    http.transport->answerData(before - 1, QJsonObject{{u"timezones"_s, QJsonArray{u"Europe/Berlin"_s}}});
    osvara::test::await(pending);
    EXPECT_TRUE(state().timezoneSuggestions.isEmpty()); // the cleared search came later
}

// A known zone is matched without regard to case and keeps its listed spelling, while the
// suggestions take the trimmed text as given. A zone that is not listed is appended and counts as
// supported from then on; a blank one changes nothing.
TEST_F(SetupController, SelectingAZoneListsItOnceIgnoringCase)
{
    initializeWith(QJsonArray{u"Europe/London"_s}, QJsonObject{});
    controller->selectTimezone(u" europe/london "_s);
    EXPECT_EQ(state().timezones, QStringList{u"Europe/London"_s});
    EXPECT_EQ(state().timezoneSuggestions, QStringList{u"europe/london"_s});
    controller->selectTimezone(u"Pacific/Tarawa"_s);
    EXPECT_EQ(state().timezones.last(), u"Pacific/Tarawa"_s);
    EXPECT_TRUE(controller->isSupportedTimezone(u"pacific/tarawa"_s));
    const auto before = state();
    controller->selectTimezone(u"  "_s);
    EXPECT_EQ(state(), before);
}

// Steps run from 0 to the count minus one: 15 of 12 becomes 11, and -2 becomes 0. A count of zero
// also gives step 0, not -1. The second half shows that moves are ignored during a submission and
// work again after it fails.
TEST_F(SetupController, StepMovesClampAndStandStillWhileSubmitting)
{
    controller->goToStep(15, 12);
    EXPECT_EQ(state().step, 11);
    controller->nextStep(12);
    EXPECT_EQ(state().step, 11);
    controller->goToStep(-2, 12);
    EXPECT_EQ(state().step, 0);
    controller->previousStep();
    EXPECT_EQ(state().step, 0);
    controller->goToStep(5, 0);
    EXPECT_EQ(state().step, 0);
    controller->nextStep(12);
    EXPECT_EQ(state().step, 1);

    auto submitted = controller->completeOnboarding(profile::OnboardingAnswers{});
    // Set before the request is answered, so a screen can lock its controls as soon as the call
    // returns.
    EXPECT_TRUE(state().submitting);
    EXPECT_EQ(state().submittingTitle, u"Saving your setup"_s);
    controller->goToStep(6, 12);
    controller->nextStep(12);
    controller->previousStep();
    EXPECT_EQ(state().step, 1);
    http.transport->fail(http.transport->last(u"/users/onboarding/complete"_s));
    const auto result = osvara::test::await(submitted);
    EXPECT_FALSE(result.hasValue()); // the failure reaches the caller
    EXPECT_FALSE(state().submitting);
    controller->goToStep(6, 12);
    EXPECT_EQ(state().step, 6);
}

TEST_F(SetupController, TheLocalGoalFollowsTheCatalogVersion)
{
    initializeWith(zoneArray(1), QJsonObject{{u"catalogVersion"_s, 3}});
    const auto context = controller->selectLocalGoal(u"design"_s);
    ASSERT_TRUE(context.has_value());
    // The id joins the catalog version and the goal id, here 3 and design. The goal id is compared
    // with case, so "Design" finds nothing, and the context from the first call stays in the
    // state.
    EXPECT_EQ(context->recommendationId(), u"3:design"_s);
    EXPECT_FALSE(controller->selectLocalGoal(u"Design"_s).has_value());
    ASSERT_TRUE(state().visualContext.has_value());
    EXPECT_EQ(state().visualContext->recommendationId(), u"3:design"_s);
}

TEST_F(SetupController, ProgressNeedsAllFourFields)
{
    osvara::test::await(controller->bindProvisioningProgress());
    const QString event = u"onboarding:progress"_s;
    const QJsonObject full{{u"phase"_s, u" provisioning "_s},
                           {u"stage"_s, u"memory"_s},
                           {u"title"_s, u"Preparing memory"_s},
                           {u"description"_s, u"Almost there."_s}};
    // The payload is wrapped in data here, and the phase arrives with spaces that are trimmed
    // before it is stored.
    socket.emitEvent(event, QJsonObject{{u"data"_s, full}});
    EXPECT_EQ(state().submittingPhase, u"provisioning"_s);
    EXPECT_EQ(state().submittingTitle, u"Preparing memory"_s);
    for (const QString &key : {u"phase"_s, u"stage"_s, u"title"_s, u"description"_s}) {
        QJsonObject partial = full;
        // The new title is written first so that an event taken by mistake would be visible in the
        // state. The next line then blanks the key under test, which for the title itself replaces
        // "Changed" by spaces.
        partial.insert(u"title"_s, u"Changed"_s);
        partial.insert(key, key == u"title"_s ? u"  "_s : u""_s);
        socket.emitEvent(event, partial);
        // The key is first blank and then missing altogether; both forms must be refused.
        partial.remove(key);
        socket.emitEvent(event, partial);
    }
    socket.emitEvent(event, QJsonValue(u"text"_s));
    EXPECT_EQ(state().submittingTitle, u"Preparing memory"_s);
    EXPECT_EQ(state().submittingDescription, u"Almost there."_s);
}

TEST_F(SetupController, BindingTwiceRegistersOnceAndUnbindRemovesIt)
{
    osvara::test::await(controller->bindProvisioningProgress());
    // The first bind asked for a connection. Marking the socket as up makes the second bind find
    // it connected, with its handler already registered.
    socket.up = true;
    osvara::test::await(controller->bindProvisioningProgress());
    EXPECT_EQ(socket.registerCalls, 1);
    ASSERT_EQ(socket.registrations.size(), 1);
    EXPECT_EQ(socket.registrations.first().event, u"onboarding:progress"_s);
    ASSERT_EQ(socket.connects.size(), 1); // the second bind found the socket up
    EXPECT_EQ(socket.connects.first().token, u"access-1"_s);
    EXPECT_EQ(socket.connects.first().deviceId, u"device-9"_s);
    EXPECT_EQ(socket.connects.first().address, u"http://backend.test"_s);
    controller->unbindProvisioningProgress();
    EXPECT_TRUE(socket.registrations.isEmpty());
    // Unbinding clears the controller's own note of the registration as well; otherwise this bind
    // would take the handler for registered and leave the list empty.
    osvara::test::await(controller->bindProvisioningProgress());
    EXPECT_EQ(socket.registrations.size(), 1);
}

TEST_F(SetupController, WithoutATokenOneRefreshDecides)
{
    token.reset();
    osvara::test::await(controller->bindProvisioningProgress());
    // The refresh is asked once per bind and not repeated when it brings no token.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(socket.connects.isEmpty());
    EXPECT_EQ(socket.registrations.size(), 1); // the handler waits for a later connection

    // The next bind refreshes again, gets a token this time and connects with it trimmed.
    refreshed = u" fresh "_s;
    osvara::test::await(controller->bindProvisioningProgress());
    EXPECT_EQ(refreshes, 2);
    ASSERT_EQ(socket.connects.size(), 1);
    EXPECT_EQ(socket.connects.first().token, u"fresh"_s);
}

TEST_F(SetupController, TheDraftAndTheCompletionGoToTheirEndpoints)
{
    profile::OnboardingAnswers answers;
    answers.displayName = u"Ana"_s;
    answers.catalogVersion = 3;
    auto draft = controller->saveOnboardingDraft(answers);
    // Saving a draft does not raise the submitting flag; only the completion does, so the steps
    // stay movable during a draft save.
    EXPECT_FALSE(state().submitting);
    ASSERT_EQ(http.transport->held.size(), 1u);
    EXPECT_EQ(http.transport->held[0].request.method, QByteArray("PUT"));
    EXPECT_EQ(http.transport->held[0].request.path, u"/users/onboarding/draft"_s);
    http.transport->answer(0, QJsonObject{{u"statusCode"_s, 200}, {u"message"_s, u"Saved"_s}});
    const auto saved = osvara::test::await(draft);
    // Two layers are checked: the call succeeded, and its optional payload is present.
    ASSERT_TRUE(saved.hasValue() && saved.value().has_value());
    EXPECT_EQ(saved.value()->message(), u"Saved"_s);

    auto complete = controller->completeOnboarding(answers);
    EXPECT_EQ(http.transport->held[1].request.path, u"/users/onboarding/complete"_s);
    // The answers in this test do not set the field, yet the body of the completion carries it as
    // true.
    EXPECT_TRUE(http.transport->held[1].request.rawBody.contains("\"memorySeedEnabled\":true"));
    http.transport->answer(1, QJsonObject{{u"statusCode"_s, 200}});
    EXPECT_TRUE(osvara::test::await(complete).hasValue());
    EXPECT_FALSE(state().submitting);
}

} // namespace
