// The permission policy's strict reader and its stored form, the migration from the older
// records, visits, reservations and eligibility, the store's serial updates and fallbacks, and the
// access state's questions for every source.
#include "feature/notifications/notification_access_state.h"
#include "feature/notifications/notification_permission_policy.h"
#include "feature/notifications/notification_permission_store.h"
#include "wait.h"

#include <QJsonDocument>
#include <QMap>
#include <array>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

using Policy = NotificationPermissionPolicy;
using Moment = NotificationPermissionMoment;
using Source = NotificationAccessSource;
using Auth = NotificationAuthorization;

// Text that does not parse, or whose root is not an object, comes back as an empty object rather
// than an error. A new case's text therefore has to be well-formed JSON, or it tests the same
// thing as "{}" whatever its name says.
QJsonObject jsonObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// One stored text and whether the strict reader takes it. The name becomes part of the test's own
// name, so googletest needs it unique and made of letters and digits, without spaces.
struct ReadCase {
    const char *name;
    const char *text;
    bool valid;
};

class PolicyReading : public ::testing::TestWithParam<ReadCase> {};

// Each case changes one thing about an otherwise readable record, so a wrong result points at one
// rule of the reader. The refusals share one message, which means the message cannot tell which
// field was refused; the case name has to.
TEST_P(PolicyReading, AcceptsOnlyTheCurrentForm)
{
    const auto read = Policy::fromJson(jsonObject(GetParam().text));
    EXPECT_EQ(read.hasValue(), GetParam().valid);
    // The error is looked at only when there is no value, because an expected holds one or the
    // other.
    if (!read.hasValue()) {
        EXPECT_EQ(read.error(), u"Invalid notification permission policy"_s);
    }
}

// The three flags that most cases leave alone, joined to the neighbouring string literals by the
// preprocessor and compiler. It has no comma at either end, so the text around it must bring both.
// The cases about the flags themselves write them out instead.
#define BASE "\"onboardingShown\":true,\"scheduleShown\":false,\"suppressed\":false"
// The version has to be the number 2, not the text "2". Both blockedVisit and inlineDismissedVisit
// may run from -1, meaning none, up to the visit itself: with visit 2, a blockedVisit of 2 is
// read, while 3 and -2 are refused. A missing backgroundAt and a null one are both accepted, but
// -5 and 1.5 are not. A missing flag is refused rather than taken as false.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyReading,
    ::testing::Values(
        ReadCase{"full",
                 "{\"version\":2," BASE ",\"visit\":2,\"blockedVisit\":2,\"inlineDismissedVisit\":-1,"
                 "\"backgroundAt\":5}",
                 true},
        ReadCase{"backgroundAbsent",
                 "{\"version\":2," BASE ",\"visit\":0,\"blockedVisit\":-1,\"inlineDismissedVisit\":0}", true},
        ReadCase{"backgroundNull",
                 "{\"version\":2," BASE
                 ",\"visit\":0,\"blockedVisit\":-1,\"inlineDismissedVisit\":0,\"backgroundAt\":null}",
                 true},
        ReadCase{"version1",
                 "{\"version\":1," BASE ",\"visit\":0,\"blockedVisit\":-1,\"inlineDismissedVisit\":-1}",
                 false},
        ReadCase{"versionText",
                 "{\"version\":\"2\"," BASE ",\"visit\":0,\"blockedVisit\":-1,\"inlineDismissedVisit\":-1}",
                 false},
        ReadCase{"blockedAboveVisit",
                 "{\"version\":2," BASE ",\"visit\":2,\"blockedVisit\":3,\"inlineDismissedVisit\":-1}",
                 false},
        ReadCase{"blockedBelowNone",
                 "{\"version\":2," BASE ",\"visit\":2,\"blockedVisit\":-2,\"inlineDismissedVisit\":-1}",
                 false},
        ReadCase{"dismissedMinusTwo",
                 "{\"version\":2," BASE ",\"visit\":2,\"blockedVisit\":1,\"inlineDismissedVisit\":-2}",
                 false},
        ReadCase{"dismissedAboveVisit",
                 "{\"version\":2," BASE ",\"visit\":2,\"blockedVisit\":1,\"inlineDismissedVisit\":3}", false},
        ReadCase{"backgroundNegative",
                 "{\"version\":2," BASE
                 ",\"visit\":0,\"blockedVisit\":0,\"inlineDismissedVisit\":-1,\"backgroundAt\":-5}",
                 false},
        ReadCase{"backgroundFraction",
                 "{\"version\":2," BASE
                 ",\"visit\":0,\"blockedVisit\":0,\"inlineDismissedVisit\":-1,\"backgroundAt\":1.5}",
                 false},
        ReadCase{"visitNegative",
                 "{\"version\":2," BASE ",\"visit\":-1,\"blockedVisit\":-1,\"inlineDismissedVisit\":-1}",
                 false},
        ReadCase{"flagAsText",
                 "{\"version\":2,\"onboardingShown\":\"true\",\"scheduleShown\":false,\"suppressed\":false,"
                 "\"visit\":0,\"blockedVisit\":-1,\"inlineDismissedVisit\":-1}",
                 false},
        ReadCase{
            "flagMissing",
            "{\"version\":2,\"scheduleShown\":false,\"suppressed\":false,\"visit\":0,\"blockedVisit\":-1,"
            "\"inlineDismissedVisit\":-1}",
            false},
        ReadCase{"empty", "{}", false}),
    [](const ::testing::TestParamInfo<ReadCase> &c) { return std::string(c.param.name); });
#undef BASE

// Three ways back to the same policy are compared: the text parsed again, the JSON object handed
// straight to the reader, and the exact text. A field added to the policy has to appear in all of
// them.
TEST(PolicyForm, WritesItsKeysInFieldOrderAndReadsItselfBack)
{
    Policy p;
    p.onboardingShown = true;
    p.visit = 4;
    p.blockedVisit = 3;
    p.inlineDismissedVisit = 4;
    // This time does not fit in 32 bits, so it also shows that the value survives the trip through
    // JSON and is written as plain digits, not with an exponent.
    p.backgroundAt = 1'800'000'000'000LL;
    // The whole text is compared, so spacing and key order count. QJsonObject keeps its keys
    // sorted, which would put backgroundAt first; the order expected here is a different one, with
    // version in front.
    EXPECT_EQ(p.toJsonText(),
              u"{\"version\":2,\"onboardingShown\":true,\"scheduleShown\":false,\"suppressed\":false,"
              u"\"visit\":4,\"blockedVisit\":3,\"inlineDismissedVisit\":4,\"backgroundAt\":1800000000000}"_s);
    const auto back = Policy::fromJson(QJsonDocument::fromJson(p.toJsonText().toUtf8()).object());
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(*back, p);
    EXPECT_EQ(Policy::fromJson(p.toJson()).value(), p);
    // A policy that is not paused still writes the key, with null as its value, although the
    // reader would also accept a record without it.
    EXPECT_TRUE(Policy::fresh().toJsonText().endsWith(u"\"backgroundAt\":null}"_s));
}

// The migration takes two older facts: the journey text, which may be absent, and whether the
// prompt was already shown. A shown prompt decides alone, so "unseen" with true gives the closed
// policy, just as no journey with true does.
TEST(PolicyMigration, OlderRecordsMapToTheirStart)
{
    struct Case {
        std::optional<QString> journey;
        bool prompt;
        Policy expected;
    };
    // An absent journey and an empty one are different inputs. No journey starts fresh, while the
    // empty text counts as an unknown value and gives the plain policy, like "whatever".
    const Case cases[] = {
        {std::nullopt, false, Policy::fresh()},
        {u"unseen"_s, false, Policy::fresh()},
        {u"firstDeferred"_s, false, Policy::firstOfferDeferred()},
        {u"complete"_s, false, Policy::closed()},
        {u"whatever"_s, false, Policy::plain()},
        {u""_s, false, Policy::plain()},
        {u"unseen"_s, true, Policy::closed()},
        {std::nullopt, true, Policy::closed()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Policy::migrate(c.journey, c.prompt), c.expected)
            << c.journey.value_or(u"<none>"_s).toStdString();
    // The table compares named policies only with each other, so these lines pin what sets them
    // apart. The plain policy blocks visit 0, which is the visit it starts in; the closed one
    // blocks no visit and relies on suppressed instead.
    EXPECT_EQ(Policy::plain().blockedVisit, 0);
    EXPECT_TRUE(Policy::firstOfferDeferred().onboardingShown);
    EXPECT_TRUE(Policy::closed().suppressed);
    EXPECT_EQ(Policy::closed().blockedVisit, -1);
}

// The policy gets the time as an argument and never waits, so hours away can be tested at once.
// pause and resume each return a policy, which is why the calls can be chained.
TEST(PolicyVisits, ThirtyMinutesInTheBackgroundBeginANewVisit)
{
    const qint64 t = 1'800'000'000'000LL;
    struct Case {
        qint64 awayMs;
        qint64 visit;
    };
    // The limit is 30 * 60,000 = 1,800,000 ms and belongs to the new visit: one millisecond less
    // stays at visit 3, exactly that long gives 4. Five hours also gives 4, so one absence adds
    // one visit, however long it was.
    for (const Case c :
         {Case{29 * 60'000, 3}, Case{30 * 60'000 - 1, 3}, Case{30 * 60'000, 4}, Case{5 * 3'600'000, 4}}) {
        Policy p;
        p.visit = 3;
        const Policy resumed = p.pause(t).resume(t + c.awayMs);
        EXPECT_EQ(resumed.visit, c.visit) << c.awayMs;
        // Resuming clears the time even when the visit goes on. If it stayed, the next pause would
        // keep that old time and short absences would add up to a new visit.
        EXPECT_FALSE(resumed.backgroundAt);
    }
    // Two pauses keep the first time; a resume without a pause stays in the visit.
    const Policy twice = Policy().pause(t).pause(t + 20 * 60'000);
    EXPECT_EQ(twice.backgroundAt, t);
    // Counted from the first pause, 30 minutes have passed and the visit becomes 1. Counted from
    // the second it would be only 10 minutes, and the visit would stay 0.
    EXPECT_EQ(twice.resume(t + 30 * 60'000).visit, 1);
    // Without a recorded pause there is nothing to measure from, so even 99 minutes leave the
    // visit at 0.
    EXPECT_EQ(Policy().resume(t + 99 * 60'000).visit, 0);
}

// Eligibility depends on the suppressed flag, the visit that is blocked and the offers already
// shown. Each policy is asked about both moments, since an offer made at one can close the other.
TEST(PolicyReservation, OneOfferAVisitAndNoneAfterTheScheduledOne)
{
    struct Case {
        const char *name;
        Policy policy;
        bool onboarding;
        bool scheduled;
    };
    // Reserving in visit 0 blocks visit 0 and marks the onboarding offer as shown. Moving on to
    // visit 1 lifts the block but not the mark, so the scheduled offer opens again while the
    // onboarding one stays closed.
    Policy onboardedLastVisit = Policy::fresh().reserve(Moment::postOnboarding);
    onboardedLastVisit.visit = 1;
    Policy suppressedPolicy = Policy::fresh();
    suppressedPolicy.suppressed = true;
    const Case cases[] = {
        {"fresh", Policy::fresh(), true, true},
        {"plain: reserved in this visit", Policy::plain(), false, false},
        {"first deferred",
         [] {
             // The visit is moved to 1 to ask about a later visit than the one the policy starts
             // in. The onboarding offer stays closed there, and the scheduled one is open.
             Policy p = Policy::firstOfferDeferred();
             p.visit = 1;
             return p;
         }(),
         false, true},
        {"onboarding offered this visit", Policy::fresh().reserve(Moment::postOnboarding), false, false},
        {"onboarding offered last visit", onboardedLastVisit, false, true},
        {"scheduled offered",
         [] {
             // Visit 5 is well past the blocked visit 0, so the refusals in this case come from
             // the scheduled offer having been made. It closes the onboarding offer as well as
             // itself.
             Policy p = Policy::fresh().reserve(Moment::scheduledTask);
             p.visit = 5;
             return p;
         }(),
         false, false},
        {"suppressed", suppressedPolicy, false, false},
        {"closed", Policy::closed(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.policy.isEligible(Moment::postOnboarding), c.onboarding) << c.name;
        EXPECT_EQ(c.policy.isEligible(Moment::scheduledTask), c.scheduled) << c.name;
    }
    // A visit other than 0 shows that reserve blocks the visit it is called in, not a fixed one.
    // It marks only the moment it was called for, and the result is a separate policy.
    Policy p;
    p.visit = 2;
    const Policy r = p.reserve(Moment::scheduledTask);
    EXPECT_EQ(r.blockedVisit, 2);
    EXPECT_TRUE(r.scheduleShown);
    EXPECT_FALSE(r.onboardingShown);
    EXPECT_TRUE(Policy::fresh().reserve(Moment::postOnboarding).onboardingShown);
}

// Storage in a map, with failures on demand.
struct MapStorage {
    QMap<QString, QString> values;
    bool readFails = false;
    bool writeFails = false;
    QStringList writes;

    // The two functions hold a pointer to this object, so the MapStorage has to outlive the store
    // and stay where it is. They look at the failure flags on every call, which lets a test switch
    // a failure on or off after the store is made.
    NotificationPermissionStore store()
    {
        return NotificationPermissionStore(
            [this](const QString &key) -> core::Expected<std::optional<QString>, QString> {
                if (readFails)
                    return core::unexpected(u"read failed"_s);
                // A key that is not there is a successful read with no value. The store treats
                // that differently from a failed read: the first leads to the older records, the
                // second to the plain policy.
                return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
            },
            [this](const QString &key, const QString &value) -> core::Expected<core::Done, QString> {
                // The failure returns before the map is touched, so a failed write leaves the
                // earlier value, or no value, in storage.
                if (writeFails)
                    return core::unexpected(u"write failed"_s);
                values.insert(key, value);
                writes << key;
                return core::Done{};
            });
    }
};

// Loads a policy and expects the result at once, which holds because MapStorage answers inside the
// call. A failed load is recorded as a test failure and yields a default policy, so the caller's
// comparison can still run.
Policy loaded(NotificationPermissionStore &store, const QString &user)
{
    const auto f = store.load(user);
    EXPECT_TRUE(f.isFinished());
    // googletest evaluates the streamed message only when the check fails, so error() is not
    // called on a result that holds a value.
    EXPECT_TRUE(f.result().hasValue()) << f.result().error().toStdString();
    return f.result().hasValue() ? f.result().value() : Policy();
}

TEST(PermissionStore, LoadsFromTheRecordTheOlderRecordsOrTheFallback)
{
    struct Case {
        const char *name;
        QMap<QString, QString> stored;
        Policy expected;
    };
    // The record and the journey carry the user's id at the end of their keys, while the prompt
    // flag has no id and so counts for whichever user is loaded.
    const QString v2 = u"notifications.permission.v2.u1"_s;
    const QString journey = u"notifications.permission.journey.u1"_s;
    const QString prompt = u"notifications.contextual_prompt_shown"_s;
    Policy stored;
    stored.visit = 7;
    stored.blockedVisit = 6;
    // The order is the user's own record, then the older records, then a fresh start. A record
    // that is present but unreadable does not fall through to a fresh policy: it gives the first
    // offer deferred, so damaged data does not bring back the onboarding offer. Only the text
    // "true" counts as a set prompt flag; "yes" is taken as not shown.
    const Case cases[] = {
        {"nothing", {}, Policy::fresh()},
        {"journey first deferred", {{journey, u"firstDeferred"_s}}, Policy::firstOfferDeferred()},
        {"journey of any text", {{journey, u"\u00e9t\u00e9 \"x\""_s}}, Policy::plain()},
        {"global prompt flag", {{prompt, u"true"_s}}, Policy::closed()},
        {"prompt flag not true", {{prompt, u"yes"_s}}, Policy::fresh()},
        {"record wins", {{v2, stored.toJsonText()}, {journey, u"complete"_s}}, stored},
        {"record not JSON", {{v2, u"not json"_s}}, Policy::firstOfferDeferred()},
        {"record of version 1", {{v2, u"{\"version\":1}"_s}}, Policy::firstOfferDeferred()},
        {"record an array", {{v2, u"[1,2]"_s}}, Policy::firstOfferDeferred()},
        {"record with background -5",
         {{v2, u"{\"version\":2,\"onboardingShown\":false,\"scheduleShown\":false,\"suppressed\":false,"
               u"\"visit\":0,"
               u"\"blockedVisit\":-1,\"inlineDismissedVisit\":-1,\"backgroundAt\":-5}"_s}},
         Policy::firstOfferDeferred()},
    };
    for (const Case &c : cases) {
        // Each case needs its own storage and store, because a store remembers a user's policy
        // after the first load and all the cases load "u1". The storage is declared first so that
        // it is destroyed last.
        MapStorage storage;
        storage.values = c.stored;
        auto store = storage.store();
        EXPECT_EQ(loaded(store, u"u1"_s), c.expected) << c.name;
    }
}

TEST(PermissionStore, UpdatesRunInCallOrderAcrossUsersAndAreWritten)
{
    MapStorage storage;
    auto store = storage.store();
    QStringList order;
    // The returned function runs after bump has returned, so it keeps its own copy of the tag. The
    // list is captured by reference and has to outlive the updates.
    auto bump = [&order](const QString &tag) {
        return [&order, tag](const Policy &p) {
            order << tag;
            Policy q = p;
            ++q.visit;
            return q;
        };
    };
    auto a = store.update(u"u1"_s, bump(u"a"_s));
    auto b = store.update(u"u2"_s, bump(u"b"_s));
    auto c = store.update(u"u1"_s, bump(u"c"_s));
    // c is the last call made; once it is finished, the results of all three can be read without
    // waiting.
    ASSERT_TRUE(c.isFinished());
    EXPECT_EQ(order, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The first user's visit goes from 0 to 1 in a and from 1 to 2 in c, so c was given a's result
    // and not the policy as it stood when c was called. The second user counts separately and ends
    // at 1.
    EXPECT_EQ(a.result().value().visit, 1);
    EXPECT_EQ(b.result().value().visit, 1);
    EXPECT_EQ(c.result().value().visit, 2);
    // This reads the map directly instead of asking the store, because the store could answer from
    // memory even if nothing had been written.
    const auto back = Policy::fromJson(
        QJsonDocument::fromJson(storage.values.value(u"notifications.permission.v2.u1"_s).toUtf8()).object());
    EXPECT_EQ(back.value().visit, 2);
    // The id goes into the key exactly as given, leading space included, so " u1" and "u1" are
    // different users here.
    EXPECT_EQ(NotificationPermissionStore::key(u" u1"_s), u"notifications.permission.v2. u1"_s);
}

TEST(PermissionStore, AFailedReadCachesThePlainPolicyAndLaterUpdatesGoOn)
{
    MapStorage storage;
    storage.readFails = true;
    auto store = storage.store();
    // With the read failing there is no policy to build on, so the update reports the error to its
    // caller and the reservation is not kept.
    auto failed = store.update(u"u1"_s, [](const Policy &p) { return p.reserve(Moment::scheduledTask); });
    ASSERT_TRUE(failed.isFinished());
    EXPECT_FALSE(failed.result().hasValue());
    storage.readFails = false;
    // The cache holds the plain policy now; the stored record is not read again.
    storage.values.insert(u"notifications.permission.v2.u1"_s, Policy::closed().toJsonText());
    // The two policies cannot be confused: the closed one blocks visit -1 and the plain one visit
    // 0. Getting the plain one shows that the answer came from memory.
    EXPECT_EQ(loaded(store, u"u1"_s), Policy::plain());
}

TEST(PermissionStore, AFailedWriteKeepsTheNewValueInMemory)
{
    MapStorage storage;
    storage.writeFails = true;
    auto store = storage.store();
    // The caller gets the write's error although the change itself was made. An error from update
    // therefore does not mean that the policy is unchanged.
    auto failed = store.update(u"u1"_s, [](const Policy &p) { return p.reserve(Moment::postOnboarding); });
    ASSERT_TRUE(failed.isFinished());
    EXPECT_EQ(failed.result().error(), u"write failed"_s);
    storage.writeFails = false;
    // Nothing was stored, so a new read would give the fresh policy. A set onboardingShown can
    // only come from the value kept in memory, which stops the same offer from being made twice in
    // this run.
    EXPECT_TRUE(loaded(store, u"u1"_s).onboardingShown);
}

// ---- access state ----

NotificationAccessState accessOf(std::optional<Auth> auth, bool delivery = true,
                                 std::optional<OsvaraNotificationPreferences> prefs = std::nullopt,
                                 bool dismissed = false, bool user = true)
{
    // Without a user, the id keeps its default, which is how the signed-out state is built. An
    // absent authorization means it has not been read yet, and absent preferences mean they have
    // not been loaded; neither is the same as a refusal.
    NotificationAccessState s;
    if (user)
        s.userId = u"u1"_s;
    s.authorization = auth;
    s.deliveryEnabled = delivery;
    s.preferences = prefs;
    s.inlineDismissed = dismissed;
    return s;
}

// Sets the two preferences that the sources depend on and leaves the others at their defaults.
OsvaraNotificationPreferences prefsWith(bool responses, bool schedules)
{
    OsvaraNotificationPreferences p;
    p.assistantResponses = responses;
    p.schedulesAndActions = schedules;
    return p;
}

TEST(AccessState, CategoryFollowsTheSourcesPreference)
{
    const Source all[] = {Source::onboarding, Source::schedule, Source::slowResponse, Source::profile};
    for (Source s : all)
        EXPECT_TRUE(accessOf(Auth::authorized).categoryEnabled(s));
    // Preferences that are not loaded count as on for every source. With both switched off,
    // onboarding and profile stay on, since no preference stands behind them.
    const auto off = accessOf(Auth::authorized, true, prefsWith(false, false));
    EXPECT_FALSE(off.categoryEnabled(Source::slowResponse));
    EXPECT_FALSE(off.categoryEnabled(Source::schedule));
    EXPECT_TRUE(off.categoryEnabled(Source::onboarding));
    EXPECT_TRUE(off.categoryEnabled(Source::profile));
    // With one preference on and the other off, a mix-up of the two would show: slowResponse
    // follows assistantResponses, and schedule follows schedulesAndActions.
    const auto responsesOnly = accessOf(Auth::authorized, true, prefsWith(true, false));
    EXPECT_TRUE(responsesOnly.categoryEnabled(Source::slowResponse));
    EXPECT_FALSE(responsesOnly.categoryEnabled(Source::schedule));
}

struct LabelCase {
    const char *name;
    NotificationAccessState state;
    // onboarding, schedule, slowResponse, profile
    std::array<const char16_t *, 4> labels;
    // In the same order of sources as the labels. Both are read by position, so they have to match
    // the list of sources in the test below.
    std::array<bool, 4> needs;
};

// The label and the need are separate answers. Where a state needs no action, such as when signed
// out, the label is still defined, so each case gives both for all four sources.
TEST(AccessState, LabelAndNeedForEverySourceAndState)
{
    const auto both = prefsWith(false, false);
    // A category that is off wins over a denied permission for the label, so schedule says
    // "Notification settings" even when denied. Switching delivery off changes the need but not
    // the label. A dismissal quiets slowResponse alone, and does so even when its category is off.
    // Before the authorization is read, nothing needs action.
    const LabelCase cases[] = {
        {"signed out",
         accessOf(Auth::notDetermined, true, std::nullopt, false, false),
         {u"Enable alerts", u"Enable alerts", u"Notify me when ready", u"Enable alerts"},
         {false, false, false, false}},
        {"not read yet",
         accessOf(std::nullopt),
         {u"Enable alerts", u"Enable alerts", u"Notify me when ready", u"Enable alerts"},
         {false, false, false, false}},
        {"not determined",
         accessOf(Auth::notDetermined),
         {u"Enable alerts", u"Enable alerts", u"Notify me when ready", u"Enable alerts"},
         {true, true, true, true}},
        {"denied",
         accessOf(Auth::denied),
         {u"Enable in Settings", u"Enable in Settings", u"Enable in Settings", u"Enable in Settings"},
         {true, true, true, true}},
        {"denied permanently",
         accessOf(Auth::deniedPermanently),
         {u"Enable in Settings", u"Enable in Settings", u"Enable in Settings", u"Enable in Settings"},
         {true, true, true, true}},
        {"denied, categories off",
         accessOf(Auth::denied, true, both),
         {u"Enable in Settings", u"Notification settings", u"Notification settings", u"Enable in Settings"},
         {true, true, true, true}},
        {"authorized",
         accessOf(Auth::authorized),
         {u"Enable alerts", u"Enable alerts", u"Notify me when ready", u"Enable alerts"},
         {false, false, false, false}},
        {"provisional, categories off",
         accessOf(Auth::provisional, true, both),
         {u"Enable alerts", u"Notification settings", u"Notification settings", u"Enable alerts"},
         {false, true, true, false}},
        {"authorized, delivery off",
         accessOf(Auth::authorized, false),
         {u"Enable alerts", u"Enable alerts", u"Notify me when ready", u"Enable alerts"},
         {true, true, true, true}},
        {"not determined, dismissed",
         accessOf(Auth::notDetermined, true, std::nullopt, true),
         {u"Enable alerts", u"Enable alerts", u"Notify me when ready", u"Enable alerts"},
         {true, true, false, true}},
        {"authorized, categories off, dismissed",
         accessOf(Auth::authorized, true, both, true),
         {u"Enable alerts", u"Notification settings", u"Notification settings", u"Enable alerts"},
         {false, true, false, false}},
    };
    // The position in this list is the index into labels and needs, so reordering it means
    // reordering both in every case.
    const Source all[] = {Source::onboarding, Source::schedule, Source::slowResponse, Source::profile};
    for (const LabelCase &c : cases) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.state.actionLabel(all[i]), QString::fromUtf16(c.labels[size_t(i)]))
                << c.name << " source " << accessSourceName(all[i]).toStdString();
            EXPECT_EQ(c.state.needsAction(all[i]), c.needs[size_t(i)])
                << c.name << " source " << accessSourceName(all[i]).toStdString();
        }
    }
}

TEST(AccessState, ValueNamesGoWithAnalytics)
{
    // Analytics receives these texts, so they are compared letter by letter; renaming a value in
    // the code must not change what is sent.
    EXPECT_EQ(authorizationName(Auth::deniedPermanently), u"deniedPermanently"_s);
    EXPECT_EQ(authorizationName(Auth::notDetermined), u"notDetermined"_s);
    EXPECT_EQ(accessSourceName(Source::slowResponse), u"slowResponse"_s);
    // The signed-out state has no user, no authorization and no preferences, but delivery counts
    // as on.
    EXPECT_EQ(NotificationAccessState::signedOut(), accessOf(std::nullopt, true, std::nullopt, false, false));
}

} // namespace
