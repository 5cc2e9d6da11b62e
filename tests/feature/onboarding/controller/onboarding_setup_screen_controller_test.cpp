// The conversational setup screen's controller over the shared setup controller, a held HTTP
// transport, an in-memory draft store and a fake clock: validation, the skips without
// subscriptions, the answer rules, restoring a draft, the delayed draft write, step moves that
// never skip, chained server drafts, the completion's failures and the entry into the workspace.
#include "core/json/json_text.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller.h"
#include "feature/onboarding/model/onboarding_keys.h"
#include "onboarding_test_kit.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;
using osvara::onboarding::test::FakeProgressSocket;
using osvara::onboarding::test::HeldProfile;
using Screen = osvara::onboarding::OnboardingSetupScreenController;

namespace {

const QString screenZonesPath = u"/users/onboarding/timezones"_s;
const QString screenConfigPath = u"/users/onboarding/config"_s;
const QString screenStatusPath = u"/users/onboarding/status"_s;
const QString draftPath = u"/users/onboarding/draft"_s;
const QString completePath = u"/users/onboarding/complete"_s;
const QString couldNotSave = u"Osvara could not save your setup. Please try again."_s;
const QString couldNotFinish = u"Osvara could not finish setup. Please try again."_s;

// ---- tables over the screen's pure rules ----

struct ValidationCase {
    const char *name;
    int step;
    std::function<void(Screen::Answers &)> given;
    std::optional<QString> message;
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

// The zone test passed in does not trim, so the padded " europe/london " can pass only because
// validationMessage trims the zone before it asks.
TEST_P(Validation, GivesTheStepsMessageOrPasses)
{
    Screen::Answers a;
    GetParam().given(a);
    const auto listed = [](const QString &zone) {
        return zone.compare(u"Europe/London"_s, Qt::CaseInsensitive) == 0;
    };
    EXPECT_EQ(Screen::validationMessage(GetParam().step, a, listed), GetParam().message);
}

// The name limit applies after trimming: 120 letters between two spaces are 122 characters and
// still pass, while 121 letters fail. Steps 3 and 5 pass unanswered when the count is none,
// because those steps are skipped then; with another count the same gap gives a message.
INSTANTIATE_TEST_SUITE_P(
    Steps, Validation,
    ::testing::Values(
        ValidationCase{"name120", 1, [](auto &a) { a.name = u" "_s + QString(120, u'a') + u" "_s; },
                       std::nullopt},
        ValidationCase{"name121", 1, [](auto &a) { a.name = QString(121, u'a'); },
                       u"Keep your name within 120 characters."_s},
        ValidationCase{"nameBlank", 1, [](auto &a) { a.name = u"   "_s; }, u"Enter your name to continue."_s},
        ValidationCase{"countMissing", 2, [](auto &) {}, u"Choose how many subscriptions you have."_s},
        ValidationCase{"countUnknown", 2, [](auto &a) { a.countId = u"dozens"_s; },
                       u"Choose how many subscriptions you have."_s},
        ValidationCase{"countNone", 2, [](auto &a) { a.countId = u"none"_s; }, std::nullopt},
        ValidationCase{"spendMissing", 3, [](auto &a) { a.countId = u"one_two"_s; },
                       u"Choose your approximate monthly spend."_s},
        ValidationCase{"spendSkippedWithoutCount", 3, [](auto &a) { a.countId = u"none"_s; }, std::nullopt},
        ValidationCase{"spendUnsure", 3,
                       [](auto &a) {
                           // Being unsure is a full answer to the spend step; no amount has to go
                           // with it.
                           a.countId = u"one_two"_s;
                           a.spendId = u"unsure"_s;
                       },
                       std::nullopt},
        ValidationCase{"forgottenUnknown", 4, [](auto &a) { a.forgottenChargeId = u"often"_s; },
                       u"Choose an answer to continue."_s},
        ValidationCase{"weeklyMissing", 5, [](auto &a) { a.countId = u"six_ten"_s; },
                       u"Choose how many you used last week."_s},
        ValidationCase{"weeklySkippedWithoutCount", 5, [](auto &a) { a.countId = u"none"_s; }, std::nullopt},
        ValidationCase{"zoneUnlisted", 9, [](auto &a) { a.timezone = u"Mars/Olympus"_s; },
                       u"Choose a timezone from the list."_s},
        ValidationCase{"zoneListed", 9, [](auto &a) { a.timezone = u" europe/london "_s; }, std::nullopt},
        ValidationCase{"discoveryUnknown", 10, [](auto &a) { a.discoverySource = u"billboard"_s; },
                       u"Choose how you found Osvara."_s},
        ValidationCase{"discoveryMissing", 10, [](auto &) {}, u"Choose how you found Osvara."_s},
        ValidationCase{"discoveryTruck", 10, [](auto &a) { a.discoverySource = u"truck"_s; }, std::nullopt},
        ValidationCase{"messageStep", 6, [](auto &) {}, std::nullopt}),
    [](const auto &param) { return std::string(param.param.name); });

// One stored draft and what the answers must look like after it has been laid over them. The check
// runs its own expectations, since the cases look at different fields.
struct RestoreCase {
    const char *name;
    std::function<void(OnboardingDraftSnapshot &)> draft;
    std::function<void(const Screen::Answers &)> check;
};

class Restoring : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(Restoring, AppliesTheDraftOverTheAnswersShown)
{
    OnboardingDraftSnapshot d;
    d.flowVariant = keys::flowV12;
    GetParam().draft(d);
    Screen::Answers shown;
    // Stands for the name the screen already shows from the signed-in user. A draft replaces it
    // only with a name that is not blank.
    shown.name = u"Ada Lovelace"_s;
    GetParam().check(Screen::applyDraft(d, shown));
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, Restoring,
    ::testing::Values(RestoreCase{"numberOutsideItsBandDropsBoth",
                                  [](auto &d) {
                                      // Seven lies outside the one_two band. The draft contradicts
                                      // itself, so neither half is kept and the user is asked
                                      // again.
                                      d.subscriptionCountId = u"one_two"_s;
                                      d.subscriptionCountNumber = 7;
                                  },
                                  [](const auto &a) {
                                      EXPECT_EQ(a.countId, std::nullopt);
                                      EXPECT_EQ(a.countNumber, std::nullopt);
                                  }},
                      RestoreCase{"numberOffTheWheelDropsBoth",
                                  [](auto &d) {
                                      // The band fits a high number, but 40 is not on the wheel,
                                      // so the id goes as well and is not left standing without
                                      // its number.
                                      d.subscriptionCountId = u"too_many"_s;
                                      d.subscriptionCountNumber = 40;
                                  },
                                  [](const auto &a) { EXPECT_EQ(a.countId, std::nullopt); }},
                      RestoreCase{"idWithoutNumberStays",
                                  [](auto &d) { d.subscriptionCountId = u"six_ten"_s; },
                                  [](const auto &a) {
                                      // A band on its own contradicts nothing and is kept; the
                                      // number stays open.
                                      EXPECT_EQ(a.countId, u"six_ten"_s);
                                      EXPECT_EQ(a.countNumber, std::nullopt);
                                  }},
                      RestoreCase{"blankNameKeepsTheSignedInName", [](auto &d) { d.displayName = u"   "_s; },
                                  [](const auto &a) { EXPECT_EQ(a.name, u"Ada Lovelace"_s); }},
                      RestoreCase{"givenNameReplacesIt", [](auto &d) { d.displayName = u"Grace"_s; },
                                  [](const auto &a) { EXPECT_EQ(a.name, u"Grace"_s); }},
                      RestoreCase{"amountBeyondTheSliderIsClamped",
                                  [](auto &d) {
                                      // 400 fits the over_200 band and merely exceeds the slider,
                                      // so it is pulled back to the slider's end, 300.
                                      d.monthlySpendId = u"over_200"_s;
                                      d.monthlySpendUsd = 400;
                                  },
                                  [](const auto &a) { EXPECT_EQ(a.amount, 300); }},
                      RestoreCase{"amountItsBandContradictsGivesWay",
                                  [](auto &d) {
                                      // The same 400 contradicts under_20. Here the band wins and
                                      // the amount is dropped, unlike the count, where both halves
                                      // go.
                                      d.monthlySpendId = u"under_20"_s;
                                      d.monthlySpendUsd = 400;
                                  },
                                  [](const auto &a) {
                                      EXPECT_EQ(a.spendId, u"under_20"_s);
                                      EXPECT_EQ(a.amount, std::nullopt);
                                  }},
                      RestoreCase{"goalAndPassThroughIds",
                                  [](auto &d) {
                                      // The draft's goalId ends up as goalCategory in the answers.
                                      // The motivation and pain ids are carried through unchanged.
                                      d.goalText = u"Grow my business"_s;
                                      d.goalId = u"business"_s;
                                      d.motivationId = u"m-1"_s;
                                      d.subscriptionPainId = u"pain"_s;
                                  },
                                  [](const auto &a) {
                                      EXPECT_EQ(a.goalCategory, u"business"_s);
                                      EXPECT_EQ(a.motivationId, u"m-1"_s);
                                      EXPECT_EQ(a.subscriptionPainId, u"pain"_s);
                                  }}),
    [](const auto &param) { return std::string(param.param.name); });

// The first name ends at the first whitespace, a tab included, and a blank name gives "friend".
// The goal is trimmed before it is quoted, and the closing advice is the one for a business goal.
TEST(SetupScreenTexts, FirstNameAndFirstWork)
{
    EXPECT_EQ(Screen::firstNameOf(u"  Ada \t Lovelace "_s), u"Ada"_s);
    EXPECT_EQ(Screen::firstNameOf(u"   "_s), u"friend"_s);
    EXPECT_EQ(
        Screen::firstWorkText(u" Grow my business "_s),
        u"I’m working on \"Grow my business\". Help me take the first step: Choose a person and a problem "
        u"you can help with."_s);
}

// ---- the controller ----

class ScreenRecordingHaptics final : public core::QentHapticsFeedback {
public:
    int lights = 0;
    int selections = 0;
    void light() override { ++lights; }
    void selection() override { ++selections; }
};

// Puts the screen's controller over a real setup controller, with the network, storage, clock and
// navigation under the test's control. The screen is declared after the clock, the setup
// controller and the haptics it uses, so it is destroyed first.
class SetupScreen : public ::testing::Test {
protected:
    HeldProfile http;
    FakeProgressSocket socket;
    std::unique_ptr<OnboardingSetupController> setup;
    osvara::test::FakeScheduler clock;
    // Stands for the device's key-value storage. It lives in the fixture, so a draft put here
    // before the screen opens is what the restore will find.
    QHash<QString, QString> stored;
    // Counts writes through the store only. A draft placed by storeDraft goes straight into the
    // map and is not counted.
    int writes = 0;
    QList<QPair<QString, QVariantMap>> events;
    QStringList toasts;
    // Removals, page openings, hand-overs and navigation all append here, so one comparison covers
    // their order.
    QStringList calls;
    ScreenRecordingHaptics haptics;
    bool intentQueued = false;
    // When set before the screen is built, the draft read waits for this promise, which keeps the
    // restore open while a test presses buttons.
    std::optional<core::Promise<std::optional<OnboardingDraftSnapshot>>> heldRead;
    std::unique_ptr<Screen> screen;
    core::CurrentUser user;

    // Builds only the shared setup controller. The screen comes later, so a test can first change
    // the user, the stored draft or the held read, all of which count at the moment the screen is
    // built.
    void SetUp() override
    {
        OnboardingSetupController::Services s;
        s.profile = http.service;
        s.socket = &socket;
        s.token = [] { return std::optional<QString>(u"access-1"_s); };
        s.address = u"http://backend.test"_s;
        setup = std::make_unique<OnboardingSetupController>(std::move(s));
        user.id = u"user-1"_s;
        user.name = u"  Ada Lovelace "_s;
    }

    std::shared_ptr<OnboardingDraftStore> store()
    {
        OnboardingDraftStorage storage;
        storage.read = [this](const QString &key) {
            return stored.contains(key) ? std::optional<QString>(stored.value(key)) : std::nullopt;
        };
        storage.write = [this](const QString &key, const QString &value) {
            ++writes;
            stored.insert(key, value);
        };
        storage.remove = [this](const QString &key) {
            calls << u"remove "_s + key;
            stored.remove(key);
        };
        return std::make_shared<OnboardingDraftStore>(storage);
    }

    Screen::Services services()
    {
        Screen::Services s;
        s.setup = setup.get();
        // The store fills in the draft functions first. The held read below has to come after it,
        // or the store would replace it again.
        Screen::useStore(s, store());
        if (heldRead) {
            // The lambda takes a copy of the promise. The copy shares its outcome with heldRead,
            // so resolving heldRead in the test completes the read.
            auto promise = *heldRead;
            s.readDraft = [promise](const QString &) { return promise.future(); };
        }
        s.tracker.version = [] { return 12; };
        s.tracker.track = [this](const QString &name, const QVariantMap &p) { events.append({name, p}); };
        s.tracker.nowMs = [this] { return clock.nowMilliseconds(); };
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.user = user;
        s.localTimezone = [] { return u"Europe/London"_s; };
        s.status = [this] { return http.service->getOnboardingStatus(); };
        s.showError = [this](const QString &m) { toasts << m; };
        s.openFinishingPage = [this] {
            calls << u"finishing"_s;
            return core::Future<bool>::ready(true);
        };
        // Read when asked, not when the screen is built, so intentQueued describes the situation
        // at the moment of entry.
        s.hasQueuedIntent = [this] { return intentQueued; };
        s.queueForNextShell = [this] { calls << u"queue"_s; };
        s.setFirstWorkDraft = [this](const QString &text) { calls << u"first work "_s + text; };
        s.routeHistory = [this] {
            calls << u"route history"_s;
            return core::Future<core::Done>::ready(core::Done{});
        };
        s.markFreshOnboardingComplete = [this] { calls << u"fresh onboarding"_s; };
        s.completeOnboardingFlow = [this] { calls << u"analytics complete"_s; };
        s.clearAllTo = [this](const QString &route) { calls << u"clear all to "_s + route; };
        return s;
    }

    const OnboardingSetupScreenUiState &state() const { return screen->state(); }
    int step() const { return state().step; }

    // The index of the next unanswered request to the path, once it is sent.
    size_t pendingRequest(const QString &path)
    {
        // The value returned when no such request turns up in time. The expectation has failed by
        // then, and the number is not a usable index.
        size_t index = size_t(-1);
        EXPECT_TRUE(osvara::test::waitFor([&] {
            for (size_t i = 0; i < http.transport->held.size(); ++i) {
                const auto &h = http.transport->held[i];
                // Answered requests are passed over, so once the first draft save has been
                // answered, the same call finds the second one.
                if (h.request.path == path && !h.answered) {
                    index = i;
                    return true;
                }
            }
            return false;
        })) << path.toStdString();
        return index;
    }
    QJsonObject body(size_t i) const
    {
        return QJsonDocument::fromJson(http.transport->held.at(i).request.rawBody).object();
    }

    // Stores a draft that is complete up to the time zone but has no goal and no discovery source.
    // The fill function then sets the step and changes what the test is about. It must run before
    // the screen opens, because the draft is read while opening.
    void storeDraft(const std::function<void(OnboardingDraftSnapshot &)> &fill)
    {
        OnboardingDraftSnapshot d;
        d.flowVariant = keys::flowV12;
        d.displayName = u"Ada"_s;
        d.subscriptionCountId = u"three_five"_s;
        d.subscriptionCountNumber = 4;
        d.monthlySpendId = u"20_50"_s;
        d.monthlySpendUsd = 35;
        d.forgottenChargeId = u"once"_s;
        d.weeklyUseId = u"half"_s;
        d.timezone = u"Europe/London"_s;
        fill(d);
        stored.insert(keys::draftCurrentPrefix + u"user-1"_s,
                      QString::fromUtf8(core::JsonText::serialize(core::JsonValue(d.toJson()))));
    }

    // Opens a screen and answers its loading requests and its status request.
    void open(const QJsonObject &status = {{u"workspaceState"_s, u"none"_s}})
    {
        // The services are gathered here, so changes to the user or the held read after this line
        // come too late.
        screen = std::make_unique<Screen>(services());
        screen->start();
        answerLoading();
        // The status request is waited for after the loading replies are given, and the screen
        // counts as ready only once the restore and this answer are through.
        http.transport->answerData(pendingRequest(screenStatusPath), status);
        ASSERT_TRUE(osvara::test::waitFor([&] { return screen->ready().isFinished(); }));
    }
    void answerLoading()
    {
        // Europe/London is listed here and is also the local zone the services report, which is
        // why tests that store no zone still find one filled in at step 9.
        http.transport->answerData(
            pendingRequest(screenZonesPath),
            QJsonObject{{u"timezones"_s, QJsonArray{u"Europe/London"_s, u"America/New_York"_s}}});
        http.transport->answerData(pendingRequest(screenConfigPath), QJsonObject{{u"catalogVersion"_s, 1}});
    }

    // Presses the step's continue button and waits for the move (or the refusal).
    void press()
    {
        // Both values are taken before the press, because a press ends in one of two ways: the
        // step moves, or the shake counter rises. Pressing on the last step starts the completion
        // instead, so those tests call continuePressed themselves and wait for a call or a toast.
        const int before = step();
        const int shakes = state().shakeCounter;
        screen->continuePressed(before);
        ASSERT_TRUE(
            osvara::test::waitFor([&] { return step() != before || state().shakeCounter != shakes; }));
    }
    // Going back takes effect at once, unlike a press; the tests read the step directly after it.
    void back() { screen->backRequested(); }
    // A press on a step whose answer is missing: once it is refused, every earlier press has run.
    void pressRefused()
    {
        const int shakes = state().shakeCounter;
        screen->continuePressed(step());
        ASSERT_TRUE(osvara::test::waitFor([&] { return state().shakeCounter != shakes; }));
    }
    bool viewed(int index) const
    {
        return std::any_of(events.begin(), events.end(), [index](const auto &e) {
            return e.first == u"onboarding_step_viewed"_s && e.second.value(u"step_index"_s).toInt() == index;
        });
    }
    QStringList eventNames() const
    {
        QStringList names;
        for (const auto &e : events)
            names << e.first;
        return names;
    }
};

// Walks forward, back and forward again with no subscriptions. First a count and an amount are
// given and then withdrawn, so that the request at the end can show that the withdrawn amount does
// not leak into it.
TEST_F(SetupScreen, WithoutSubscriptionsTheSpendAndWeeklyStepsAreSkippedBothWaysAndNeverSent)
{
    open();
    EXPECT_EQ(state().nameText, u"Ada Lovelace"_s);
    // The label counts from one while the step index counts from zero.
    EXPECT_EQ(state().progressLabel, u"1 of 12"_s);
    EXPECT_FALSE(state().canGoBack);
    press();
    ASSERT_EQ(step(), 1);
    press();
    ASSERT_EQ(step(), 2);
    EXPECT_EQ(state().title, u"Okay Ada, how many subscriptions do you have?"_s);
    // A count and an amount first, then the count changed to none.
    screen->selectCount(4);
    press();
    ASSERT_EQ(step(), 3);
    screen->selectSpend(85);
    // 85 a month times 12 is 1,020 a year.
    EXPECT_EQ(state().spendYearlyText, u"That’s $1,020 a year"_s);
    back();
    ASSERT_EQ(step(), 2);
    // Zero on the wheel stands for the id none, which takes steps 3 and 5 out of the path.
    screen->selectCount(0);
    EXPECT_EQ(state().countNote, u"Nice. Starting fresh."_s);
    std::vector<int> forward;
    press();
    forward.push_back(step());
    screen->selectChoice(u"never"_s);
    press();
    forward.push_back(step());
    // From step 2 the press lands on 4, past the spend step, and from 4 on 6, past the weekly
    // step.
    EXPECT_EQ(forward, (std::vector<int>{4, 6}));
    EXPECT_FALSE(state().showsStack);
    EXPECT_EQ(state().title, u"Ada, you’re already avoiding subscription bills."_s);
    std::vector<int> backward;
    back();
    backward.push_back(step());
    back();
    backward.push_back(step());
    EXPECT_EQ(backward, (std::vector<int>{4, 2}));
    // The answers survived the way back, so two presses reach step 6 again without choosing
    // anything.
    press();
    press();
    ASSERT_EQ(step(), 6);
    press();
    press();
    press();
    ASSERT_EQ(step(), 9);
    EXPECT_EQ(state().timezoneText, u"Europe/London"_s); // detected: the local zone is listed
    press();
    ASSERT_EQ(step(), 10);
    // The server draft names the count as none and leaves the spend and weekly keys out altogether
    // instead of sending them empty. The $85 chosen earlier is gone, and the discovery source is
    // missing because its step has not been answered yet.
    const QJsonObject sent = body(pendingRequest(draftPath));
    EXPECT_EQ(sent.value(u"subscriptionCountId"_s), u"none"_s);
    for (const char *key : {"monthlySpendId", "monthlySpendUsd", "weeklyUseId", "discoverySource"})
        EXPECT_FALSE(sent.contains(QLatin1String(key))) << key;
    EXPECT_EQ(sent.value(u"displayName"_s), u"Ada Lovelace"_s);
    // No goal was given, so it falls to other, and the recommendation id joins catalog version 1
    // with that goal.
    EXPECT_EQ(sent.value(u"goalIds"_s), QJsonArray{u"other"_s});
    EXPECT_EQ(sent.value(u"recommendationId"_s), u"1:other"_s);
}

TEST_F(SetupScreen, AnswerRulesSpendBandUnsureAndHapticSpacing)
{
    // The draft resumes at the spend step with the spend taken out, so the slider has not been
    // touched when the test begins.
    storeDraft([](auto &d) {
        d.step = 3;
        d.monthlySpendId.reset();
        d.monthlySpendUsd.reset();
    });
    open();
    ASSERT_EQ(step(), 3);
    EXPECT_EQ(state().spendAmount, 60);
    // Continuing without touching the slider takes 60.
    press();
    ASSERT_EQ(step(), 4);
    // The resting value of 60 becomes a real answer on continuing and falls into the 50_100 band.
    EXPECT_EQ(screen->currentAnswers().spendId, u"50_100"_s);
    EXPECT_EQ(screen->currentAnswers().amount, 60);
    back();
    ASSERT_EQ(step(), 3);
    const int before = haptics.selections;
    // Moves the clock away from any earlier feedback. The first change is then felt, the one 39 ms
    // later is not, and the one 40 ms after the first is: two in all. The gap is measured from the
    // last feedback given, not from the last change.
    clock.advance(100);
    screen->selectSpend(100);
    clock.advance(39);
    screen->selectSpend(105);
    clock.advance(1);
    screen->selectSpend(110);
    EXPECT_EQ(haptics.selections - before, 2);
    // Values beyond the slider are clamped to 300. The visible text marks the open end with a
    // plus, while the accessible text says plain $300.
    screen->selectSpend(1000);
    EXPECT_EQ(screen->currentAnswers().amount, 300);
    EXPECT_EQ(state().spendAmountText, u"$300+"_s);
    EXPECT_EQ(state().spendValueLabel, u"$300+"_s);
    EXPECT_EQ(state().spendAccessibleValue, u"$300 per month on subscriptions"_s);
    // Emptied so that the first event left is the one sent by the unsure button.
    events.clear();
    // This button answers and continues in one press: the answer is readable at once, and the move
    // to step 4 follows without another press.
    screen->unsurePressed();
    EXPECT_EQ(screen->currentAnswers().spendId, u"unsure"_s);
    EXPECT_EQ(screen->currentAnswers().amount, std::nullopt);
    EXPECT_EQ(state().spendAmountText, u"Not sure"_s);
    EXPECT_EQ(state().spendYearlyText, u"You can skip this estimate"_s);
    EXPECT_EQ(state().spendValueLabel, u"$60"_s); // the slider rests on 60 while unsure
    ASSERT_TRUE(osvara::test::waitFor([&] { return step() == 4; }));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().first, u"onboarding_monthly_spend_selected"_s);
    EXPECT_EQ(events.first().second.value(u"monthly_spend_id"_s), u"unsure"_s);
}

TEST_F(SetupScreen, ABurstOfChangesWritesTheDraftOnce350msAfterTheLast)
{
    storeDraft([](auto &d) { d.step = 2; });
    open();
    ASSERT_EQ(step(), 2);
    // Opening and restoring may write too, so the count is compared with this value and not with
    // zero.
    const int before = writes;
    // The changes fall at 0, 200 and 400 ms, and each restarts the 350 ms wait. The write is
    // therefore due at 750 ms: at 749 nothing has been written, and one millisecond later there is
    // exactly one write, holding the last count, 9, in the six_ten band.
    screen->selectCount(1);
    clock.advance(200);
    screen->selectCount(2);
    clock.advance(200);
    screen->selectCount(9);
    clock.advance(349);
    EXPECT_EQ(writes, before);
    clock.advance(1);
    EXPECT_EQ(writes, before + 1);
    const QString text = stored.value(keys::draftCurrentPrefix + u"user-1"_s);
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(json.value(u"subscriptionCountNumber"_s), 9);
    EXPECT_EQ(json.value(u"subscriptionCountId"_s), u"six_ten"_s);
    EXPECT_EQ(json.value(u"flowVariant"_s), u"subscription_v12"_s);
    // The delay does not repeat; without a new change there is no second write.
    clock.advance(1000);
    EXPECT_EQ(writes, before + 1);
}

TEST_F(SetupScreen, APressDuringTheRestoreOrADoublePressMovesOneStep)
{
    // Holds the restore open, so the two presses below arrive before the screen knows whether a
    // draft exists.
    heldRead = core::Promise<std::optional<OnboardingDraftSnapshot>>();
    screen = std::make_unique<Screen>(services());
    screen->start();
    // Both presses name step 0. The first moves the screen to step 1, and by the time the second
    // is handled its step no longer matches, so it is dropped.
    screen->continuePressed(0);
    screen->continuePressed(0);
    heldRead->resolve(std::nullopt);
    answerLoading();
    http.transport->answerData(pendingRequest(screenStatusPath), QJsonObject{});
    ASSERT_TRUE(osvara::test::waitFor([&] { return screen->ready().isFinished() && step() == 1; }));
    screen->continuePressed(1);
    screen->continuePressed(1);
    ASSERT_TRUE(osvara::test::waitFor([&] { return step() == 2; }));
    // The refusal also proves that the second press for step 1 has been handled by now, which
    // makes the count below final.
    pressRefused(); // no count yet
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(state().validationMessage, u"Choose how many subscriptions you have."_s);
    // One completion each for steps 0 and 1; neither the doubled presses nor the refused one add
    // another.
    EXPECT_EQ(eventNames().count(u"onboarding_step_completed"_s), 2);
}

TEST_F(SetupScreen, ABlankNameShakesAndAStaleButtonDoesNothing)
{
    user.name = u"   "_s;
    open();
    // The first step asks for nothing, so it can be left without a name. The refusal comes on step
    // 1.
    press();
    ASSERT_EQ(step(), 1);
    EXPECT_EQ(state().firstName, u"friend"_s);
    press();
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(state().validationMessage, u"Enter your name to continue."_s);
    EXPECT_EQ(state().shakeCounter, 1);
    EXPECT_EQ(haptics.lights, 1);
    // Typing takes the message away at once, without waiting for the next press to validate the
    // name.
    screen->setNameText(u"Grace Hopper"_s);
    EXPECT_TRUE(state().validationMessage.isEmpty());
    screen->continuePressed(0); // built for the step before
    // Submitting from the name field moves on like the continue button. The step ends at 2, so the
    // stale press before it added no move.
    screen->submitName();
    ASSERT_TRUE(osvara::test::waitFor([&] { return step() == 2; }));
    EXPECT_EQ(state().firstName, u"Grace"_s);
}

TEST_F(SetupScreen, ADraftOutOfRangeResumesWhereItsAnswerIsMissing)
{
    // Step 40 does not exist, the discovery source is not an option and the amount exceeds the
    // slider. The restore must settle on a real step that still needs attention.
    storeDraft([](auto &d) {
        d.step = 40;
        d.discoverySource = u"billboard"_s;
        d.monthlySpendId = u"over_200"_s;
        d.monthlySpendUsd = 400;
    });
    open();
    // The amount beyond the slider sends the user back to the spend step, clamped.
    ASSERT_EQ(step(), 3);
    EXPECT_EQ(screen->currentAnswers().amount, 300);
    EXPECT_EQ(state().spendAmountText, u"$300+"_s);
    // Steps 3 to 10 are seven moves, since a count of four skips nothing. The bound keeps a press
    // that is refused from looping without end.
    for (int i = 0; i < 7 && step() < 10; ++i)
        press();
    ASSERT_EQ(step(), 10);
    // The unknown source was not taken over from the draft, so the step still counts as
    // unanswered.
    pressRefused();
    EXPECT_EQ(step(), 10);
    EXPECT_EQ(state().validationMessage, u"Choose how you found Osvara."_s);
    screen->selectChoice(u"billboard"_s); // not an option: nothing is taken
    EXPECT_EQ(state().validationMessage, u"Choose how you found Osvara."_s);
    screen->selectChoice(u"youtube"_s);
    EXPECT_TRUE(state().validationMessage.isEmpty());
    press();
    EXPECT_EQ(step(), 11);
}

TEST_F(SetupScreen, SavesAreChainedAndOnlyTheDiscoverySaveCarriesItsSource)
{
    storeDraft([](auto &d) { d.step = 9; });
    open();
    ASSERT_EQ(step(), 9);
    press();
    ASSERT_EQ(step(), 10);
    const size_t first = pendingRequest(draftPath);
    // This save was sent on leaving the time-zone step, before the discovery question had been
    // answered.
    EXPECT_FALSE(body(first).contains(u"discoverySource"_s));
    screen->selectChoice(u"truck"_s);
    press();
    ASSERT_EQ(step(), 11);
    // The second save waits for the first.
    EXPECT_EQ(http.transport->count(draftPath), 1u);
    // Answering the first save releases the second. In this order an older save cannot overwrite a
    // newer one on the server.
    http.transport->answerData(first, QJsonObject{});
    const size_t second = pendingRequest(draftPath);
    EXPECT_NE(second, first);
    EXPECT_EQ(body(second).value(u"discoverySource"_s), u"truck"_s);
    // The stored amount is sent along with the later save as well, so that save is not limited to
    // the answer that changed.
    EXPECT_EQ(body(second).value(u"monthlySpendUsd"_s), 35);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SetupScreen, CountMeInTwiceSubmitsOnce)
{
    storeDraft([](auto &d) {
        d.step = 11;
        d.discoverySource = u"truck"_s;
    });
    open();
    ASSERT_EQ(step(), 11);
    EXPECT_EQ(state().continueLabel, u"Count me in"_s);
    screen->continuePressed(11);
    screen->continuePressed(11);
    // The completion first saves the answers as a draft and sends its own request only after that
    // save has succeeded.
    http.transport->answerData(pendingRequest(draftPath), QJsonObject{});
    const size_t complete = pendingRequest(completePath);
    EXPECT_TRUE(state().completing);
    EXPECT_EQ(state().continueLabel, u"Preparing workspace…"_s);
    EXPECT_TRUE(state().submitting);
    // A third press, this time while the completion is already under way. The counts below show
    // one draft save and one completion for all three.
    screen->continuePressed(11);
    http.transport->answerData(complete, QJsonObject{});
    ASSERT_TRUE(osvara::test::waitFor([&] { return calls.contains(u"clear all to /home"_s); }));
    EXPECT_EQ(http.transport->count(completePath), 1u);
    EXPECT_EQ(http.transport->count(draftPath), 1u);
    EXPECT_TRUE(body(complete).value(u"memorySeedEnabled"_s).toBool());
}

TEST_F(SetupScreen, AFailedSilentSaveIsRedoneWithItsToastAtTheCompletion)
{
    storeDraft([](auto &d) {
        d.step = 10;
        d.discoverySource = u"truck"_s;
    });
    open();
    ASSERT_EQ(step(), 10);
    press();
    ASSERT_EQ(step(), 11);
    // The save sent on leaving step 10 fails. That is only remembered, and the move to step 11 has
    // already happened.
    http.transport->answer(pendingRequest(draftPath), QJsonObject{{u"statusCode"_s, 500}}, 500);
    // The completion needs a stored draft, so it sends the failed save again, and this time a
    // failure is shown.
    screen->continuePressed(11);
    const size_t again = pendingRequest(draftPath);
    EXPECT_TRUE(toasts.isEmpty()); // the silent one said nothing
    http.transport->answer(again, QJsonObject{{u"statusCode"_s, 500}}, 500);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !toasts.isEmpty() && !state().completing; }));
    EXPECT_EQ(toasts, QStringList{couldNotSave});
    // Without a saved draft the completion request is not sent, and the user can press again from
    // the same step.
    EXPECT_EQ(http.transport->count(completePath), 0u);
    EXPECT_EQ(step(), 11);
}

// One way for the completion request to fail and the toast the user then sees.
struct CompletionFailure {
    const char *name;
    int status; // 0: no connection
    QJsonObject body;
    QString toast;
};

class CompletionFails : public SetupScreen, public ::testing::WithParamInterface<CompletionFailure> {};

TEST_P(CompletionFails, ToastsAndStaysOnTheLastStep)
{
    storeDraft([](auto &d) {
        d.step = 11;
        d.discoverySource = u"truck"_s;
    });
    open();
    screen->continuePressed(11);
    // The draft save succeeds in these cases, so the failure under test is that of the completion
    // itself.
    http.transport->answerData(pendingRequest(draftPath), QJsonObject{});
    const size_t complete = pendingRequest(completePath);
    if (GetParam().status == 0)
        http.transport->fail(complete);
    else
        http.transport->answer(complete, GetParam().body, GetParam().status);
    // Waits for the toast and for the completing flag to fall, because the step and the submitting
    // flag are settled only when both have happened.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !toasts.isEmpty() && !state().completing; }));
    EXPECT_EQ(toasts, QStringList{GetParam().toast});
    EXPECT_EQ(step(), 11);
    EXPECT_FALSE(state().submitting);
    EXPECT_FALSE(calls.contains(u"finishing"_s));
    // The stored answers stay until the workspace is entered.
    EXPECT_TRUE(stored.contains(keys::draftCurrentPrefix + u"user-1"_s));
}

// A 422 with a message shows that message, trimmed. A 500 shows the general text even though its
// body has a message, and so do a lost connection and a 409 that says nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, CompletionFails,
    ::testing::Values(CompletionFailure{"serverFault",
                                        500,
                                        {{u"statusCode"_s, 500}, {u"message"_s, u"Internal error"_s}},
                                        couldNotFinish},
                      CompletionFailure{"noConnection", 0, {}, couldNotFinish},
                      CompletionFailure{"refusal",
                                        422,
                                        {{u"statusCode"_s, 422}, {u"message"_s, u"  Pick another name "_s}},
                                        u"Pick another name"_s},
                      CompletionFailure{
                          "refusalWithoutMessage", 409, {{u"statusCode"_s, 409}}, couldNotFinish}),
    [](const auto &param) { return std::string(param.param.name); });

// A workspace that can already be entered skips the questions: the finishing page opens once and
// the home route follows with no button pressed. The permission is read from inside data here, and
// from the top level in the entering tests.
TEST_F(SetupScreen, AStatusThatAllowsEntryOpensTheFinishingPageAtOpening)
{
    open({{u"data"_s, QJsonObject{{u"canEnterChat"_s, true}}}});
    ASSERT_TRUE(osvara::test::waitFor([&] { return calls.contains(u"clear all to /home"_s); }));
    EXPECT_EQ(calls.count(u"finishing"_s), 1);
    EXPECT_TRUE(socket.registrations.size() == 1);
}

// The goal in the draft, whether an intent was waiting before the entry, and whether a first piece
// of work should be handed to the next shell.
struct EntryCase {
    const char *name;
    QString goalText;
    bool queuedBefore;
    bool firstWork;
};

class Entering : public SetupScreen, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entering, ClearsTheDraftsThenHandsOverToHome)
{
    storeDraft([](auto &d) {
        d.step = 4;
        d.goalText = GetParam().goalText;
    });
    // Adds a draft under an older key, to show that the entry clears more than the current one.
    stored.insert(keys::draftV10Prefix + u"user-1"_s, u"{}"_s);
    intentQueued = GetParam().queuedBefore;
    open({{u"canEnterChat"_s, true}});
    ASSERT_TRUE(osvara::test::waitFor([&] { return calls.contains(u"clear all to /home"_s); }));
    QStringList expected{u"finishing"_s};
    // The four keys are removed in this order whether or not something is stored under them; this
    // test fills only the current and the V10 key.
    for (const QString &prefix :
         {keys::draftCurrentPrefix, keys::draftV11Prefix, keys::draftV10Prefix, keys::draftV9Prefix})
        expected << u"remove "_s + prefix + u"user-1"_s;
    // The first work is set before it is queued. Both are left out when there is no goal, or when
    // an intent is already waiting that this one would displace.
    if (GetParam().firstWork)
        expected << u"first work "_s + Screen::firstWorkText(GetParam().goalText) << u"queue"_s;
    expected << u"route history"_s << u"fresh onboarding"_s << u"analytics complete"_s
             << u"clear all to /home"_s;
    // The exact order matters: the finishing page comes first, the drafts go before the hand-over,
    // and the navigation to home comes last, after the route history has been awaited.
    EXPECT_EQ(calls, expected);
    // Nothing has been written back either, so the entry leaves no draft behind that a later start
    // would restore.
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(eventNames().contains(u"chat_entered"_s));
}

// A goal leads to first work only if no intent is queued: "Write a book" is ignored because one
// was already waiting.
INSTANTIATE_TEST_SUITE_P(Goals, Entering,
                         ::testing::Values(EntryCase{"withGoal", u" Grow my business "_s, false, true},
                                           EntryCase{"withoutGoal", u""_s, false, false},
                                           EntryCase{"intentAlreadyQueued", u"Write a book"_s, true, false}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(SetupScreen, EachStepPlaysItsSceneAndTheNameStepTakesTheFocus)
{
    open();
    EXPECT_TRUE(screen->artMotion()->running()); // the belief path
    int focus = 0;
    // Connected before the press, so a request for focus made during the move itself would be
    // counted too.
    QObject::connect(screen.get(), &Screen::nameFocusRequested, screen.get(), [&] { ++focus; });
    press();
    ASSERT_EQ(step(), 1);
    EXPECT_FALSE(screen->artMotion()->running());
    // The fake clock can fire only what has already been scheduled. Waiting for the step's view
    // event first makes sure the move is through before the time is advanced.
    ASSERT_TRUE(osvara::test::waitFor([&] { return viewed(1); }));
    // The focus is asked for 380 ms after the step appears: nothing at 379, and one request a
    // millisecond later.
    clock.advance(379);
    EXPECT_EQ(focus, 0);
    clock.advance(1);
    EXPECT_EQ(focus, 1);
}

} // namespace
