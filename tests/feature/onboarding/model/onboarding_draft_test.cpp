// The local draft: its JSON form (keys, order, nulls, number rules), the store's key order across
// the flow versions, and the step a restored draft resumes at.
#include "core/json/json_text.h"
#include "feature/onboarding/model/onboarding_draft_store.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

// Keeps two kinds of failure apart: text that is not JSON is reported here as a mistake in the
// test, while a draft that the reader refuses comes back to the caller as the error of the result.
core::Expected<OnboardingDraftSnapshot, QString> fromText(const char *json)
{
    const auto parsed = core::JsonText::parse(QByteArray(json));
    EXPECT_TRUE(parsed.hasValue()) << json;
    return OnboardingDraftSnapshot::fromJson(parsed.value().toMap());
}

TEST(DraftJson, TwentyOneKeysInOrderWithNulls)
{
    OnboardingDraftSnapshot s;
    s.step = 4;
    s.flowVariant = u"subscription_v12"_s;
    s.displayName = u"Ana"_s;
    s.subscriptionCountId = u"three_five"_s;
    s.subscriptionCountNumber = 4;
    // Bytes are compared, so key order and explicit nulls are part of the stored form. Unset
    // optionals are written as null, whereas unset plain strings such as timezone are written as
    // empty text.
    EXPECT_EQ(
        core::JsonText::serialize(s.toJson()),
        QByteArray(R"({"step":4,"flowVariant":"subscription_v12","discoverySource":null,"displayName":"Ana",)"
                   R"("timezone":"","goalText":"","goalId":"","goalSuggestionId":null,"motivationId":null,)"
                   R"("obstacleId":null,"workingStyleId":null,"subscriptionCountId":"three_five",)"
                   R"("subscriptionCountNumber":4,"monthlySpendId":null,"monthlySpendUsd":null,)"
                   R"("forgottenChargeId":null,"subscriptionPainId":null,"weeklyUseId":null,)"
                   R"("timing":"This week","checkInHour":9,"checkInMinute":0})"));
    EXPECT_EQ(s.toJson().size(), 21);
    // Reading back must restore the same snapshot, so null has to return as an unset optional and
    // not as an empty string.
    const auto back = OnboardingDraftSnapshot::fromJson(s.toJson());
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(back.value(), s);
}

TEST(DraftJson, ReadDefaultsForAnEmptyObject)
{
    const auto s = fromText("{}");
    ASSERT_TRUE(s.hasValue());
    // Missing keys take the member defaults, so a field added later with a sensible default still
    // reads from drafts stored without it.
    EXPECT_EQ(s.value(), OnboardingDraftSnapshot{});
    // A draft without a variant counts as "mobile", not as the current flow, and the resume rule
    // treats that variant differently.
    EXPECT_EQ(s.value().flowVariant, u"mobile"_s);
    EXPECT_EQ(s.value().timing, u"This week"_s);
    EXPECT_EQ(s.value().checkInHour, 9);
}

// Number fields follow different rules: the step is rounded, the answers are truncated, and the
// check-in time is also clamped to a valid time of day.
TEST(DraftJson, NumbersRoundTruncateAndClamp)
{
    const auto s = fromText(R"({"step":7.6,"subscriptionCountNumber":4.9,"monthlySpendUsd":-2.5,)"
                            R"("checkInHour":30,"checkInMinute":-3,"displayName":42,"goalId":1.5,)"
                            R"("discoverySource":true,"timezone":null})");
    ASSERT_TRUE(s.hasValue());
    // Rounded, so 7.6 becomes 8; truncation would resume one step earlier.
    EXPECT_EQ(s.value().step, 8);
    EXPECT_EQ(s.value().subscriptionCountNumber, 4);
    // Truncation goes toward zero: -2.5 becomes -2, where rounding down would give -3. The
    // negative amount is kept at this stage, since reading does not judge answers.
    EXPECT_EQ(s.value().monthlySpendUsd, -2);
    // Hour 30 is pulled down to 23, and in the next check minute -3 is pulled up to 0.
    EXPECT_EQ(s.value().checkInHour, 23);
    EXPECT_EQ(s.value().checkInMinute, 0);
    // Text fields accept other scalars and keep their text form, so 42, 1.5 and true are readable,
    // and null becomes empty text for a plain string.
    EXPECT_EQ(s.value().displayName, u"42"_s);
    EXPECT_EQ(s.value().goalId, u"1.5"_s);
    EXPECT_EQ(s.value().discoverySource, u"true"_s);
    EXPECT_EQ(s.value().timezone, u""_s);
    const auto late = fromText(R"({"checkInHour":null,"checkInMinute":75.9})");
    ASSERT_TRUE(late.hasValue());
    // Null means absent and gives the default hour 9, not midnight. The minute 75.9 ends at the
    // upper limit, 59.
    EXPECT_EQ(late.value().checkInHour, 9);
    EXPECT_EQ(late.value().checkInMinute, 59);
}

// Number fields are strict where text fields are lenient: one value of the wrong kind rejects the
// whole draft instead of falling back to a default, and even "3" in quotes is refused.
TEST(DraftJson, ANumberKeyOfAnotherKindFailsTheWholeRead)
{
    for (const char *json :
         {R"({"step":"3"})", R"({"subscriptionCountNumber":"4"})", R"({"monthlySpendUsd":[5]})",
          R"({"checkInHour":true})", R"({"checkInMinute":{}})"}) {
        EXPECT_FALSE(fromText(json).hasValue()) << json;
    }
}

// A text store in memory that records the order of removals.
struct MemoryStorage {
    QMap<QString, QString> values;
    // Keeps the keys in the order of removal and records a key even if nothing was stored under
    // it, so a test can see each attempt.
    QStringList removed;
    // The returned functions point back at this object, so it has to outlive the store and stay in
    // place. The tests declare it before the store for that reason.
    OnboardingDraftStorage storage()
    {
        // An absent key gives nullopt rather than the null string that QMap::value() would return,
        // so the store can tell a missing draft from stored text.
        return {[this](const QString &k) -> std::optional<QString> {
                    if (!values.contains(k))
                        return std::nullopt;
                    return values.value(k);
                },
                [this](const QString &k, const QString &v) { values.insert(k, v); },
                [this](const QString &k) {
                    removed << k;
                    values.remove(k);
                }};
    }
};

TEST(DraftStore, NewestKeyWinsAndClearRemovesEveryVersion)
{
    MemoryStorage memory;
    OnboardingDraftStore store(memory.storage());
    // Drafts are inserted directly under the versioned keys, oldest first, and each newer one must
    // hide those below it.
    memory.values.insert(u"osvara_onboarding_v9_u1"_s, uR"({"step":1})"_s);
    memory.values.insert(u"osvara_onboarding_v10_u1"_s, uR"({"step":2,"flowVariant":"subscription_v10"})"_s);
    ASSERT_TRUE(store.read(u"u1"_s).has_value());
    EXPECT_EQ(store.read(u"u1"_s)->step, 2);
    memory.values.insert(u"osvara_onboarding_v11_u1"_s, uR"({"step":3})"_s);
    EXPECT_EQ(store.read(u"u1"_s)->step, 3);
    OnboardingDraftSnapshot current;
    current.step = 5;
    // The written draft must land under a key that read() tries before the others, so step 5 now
    // hides steps 1 to 3.
    store.write(u"u1"_s, current);
    EXPECT_EQ(store.read(u"u1"_s)->step, 5);
    // The user key is part of the storage key, so one user's draft is invisible to another on the
    // same device.
    EXPECT_FALSE(store.read(u"u2"_s).has_value());

    // Removing just the current key would let the next read find an older draft and bring back
    // answers the user has finished with.
    store.clear(u"u1"_s);
    // Removal runs from the newest version to the oldest. v12 leads the list, which shows that the
    // earlier write uses that version.
    EXPECT_EQ(memory.removed, (QStringList{u"osvara_onboarding_v12_u1"_s, u"osvara_onboarding_v11_u1"_s,
                                           u"osvara_onboarding_v10_u1"_s, u"osvara_onboarding_v9_u1"_s}));
    EXPECT_TRUE(memory.values.isEmpty());
    EXPECT_FALSE(store.read(u"u1"_s).has_value());
}

TEST(DraftStore, AnUnreadableNewerDraftIsNoneAndStaysStored)
{
    MemoryStorage memory;
    OnboardingDraftStore store(memory.storage());
    // A readable older draft lies underneath, so a store that fell back on errors would return
    // step 2 and fail the test.
    memory.values.insert(u"osvara_onboarding_v10_u1"_s, uR"({"step":2})"_s);
    // The bad values fail at different stages: text that does not parse, an array where an object
    // is needed, and an object with a step of the wrong kind. In each case the newest stored key
    // decides and older versions are not tried.
    for (const QString &bad : {u"not json"_s, u"[1,2]"_s, uR"({"step":"3"})"_s, u""_s}) {
        memory.values.insert(u"osvara_onboarding_v12_u1"_s, bad);
        EXPECT_FALSE(store.read(u"u1"_s).has_value()) << bad.toStdString();
    }
    // Reading has no side effects: the unreadable draft stays next to the older one and nothing is
    // removed.
    EXPECT_EQ(memory.values.size(), 2);
    EXPECT_TRUE(memory.removed.isEmpty());
}

TEST(DraftStore, UserKeyFallsBackToTheEmailThenAFixedName)
{
    core::CurrentUser user;
    // No user at all and a user without id or email share the same fixed key.
    EXPECT_EQ(OnboardingDraftStore::userKey(std::nullopt), u"signed-in-user"_s);
    EXPECT_EQ(OnboardingDraftStore::userKey(user), u"signed-in-user"_s);
    // The email is trimmed before use, so stray blanks do not split one user's drafts over two
    // keys.
    user.email = u" ana@example.com "_s;
    EXPECT_EQ(OnboardingDraftStore::userKey(user), u"ana@example.com"_s);
    // An id of blanks counts as missing and leaves the email in charge. Once a real id is present
    // it takes over, also trimmed.
    user.id = u"  "_s;
    EXPECT_EQ(OnboardingDraftStore::userKey(user), u"ana@example.com"_s);
    user.id = u" u-7 "_s;
    EXPECT_EQ(OnboardingDraftStore::userKey(user), u"u-7"_s);
}

// A draft whose every answer passes, at the given flow and step.
OnboardingDraftSnapshot complete(const QString &flow, qint64 step)
{
    // The answers agree with each other: 8 lies in six_ten, and 35 lies in 20_50 and is a multiple
    // of five. A case can then spoil one answer and tie the resulting step to that change. The
    // step is stored as given, even out of range.
    OnboardingDraftSnapshot d;
    d.flowVariant = flow;
    d.step = step;
    d.displayName = u"Ana"_s;
    d.subscriptionCountId = u"six_ten"_s;
    d.subscriptionCountNumber = 8;
    d.monthlySpendId = u"20_50"_s;
    d.monthlySpendUsd = 35;
    d.forgottenChargeId = u"once"_s;
    d.weeklyUseId = u"half"_s;
    d.timezone = u"Europe/London"_s;
    d.discoverySource = u"friend_family"_s;
    return d;
}

// Holds a function rather than a finished draft, so each draft is built when its test runs and a
// case can adjust it in place.
struct ResumeCase {
    const char *name;
    std::function<OnboardingDraftSnapshot()> draft;
    int resume;
};

class ResumeRule : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeRule, FirstFailingAnswerBeforeTheMappedStep)
{
    // Stands in for the list of time zones and accepts exactly one, ignoring letter case.
    const auto supported = [](const QString &zone) { return zone.toLower() == u"europe/london"_s; };
    EXPECT_EQ(safeOnboardingResumeStep(GetParam().draft(), supported), GetParam().resume);
}

const QString v10 = u"subscription_v10"_s;
const QString v11 = u"subscription_v11"_s;
const QString v12 = u"subscription_v12"_s;

// The stored step is first translated to the current flow and clamped to 0 to 11, so 40 gives 11
// and -3 gives 0. Drafts of v10 map 8 to 8, 10 to 9, 12 to 10 and 13 to 11; those of v11 map 9 to
// 9, 11 to 10 and 12 to 11. Answers before the mapped step are then checked, and the first one
// that fails becomes the result: name at 1, count at 2, spend at 3, forgotten charge at 4, weekly
// use at 5, time zone at 9, discovery at 10.
INSTANTIATE_TEST_SUITE_P(Cases, ResumeRule,
                         ::testing::Values(ResumeCase{"v12AllPass", [] { return complete(v12, 11); }, 11},
                                           ResumeCase{"v12Beyond", [] { return complete(v12, 40); }, 11},
                                           ResumeCase{"v12Negative", [] { return complete(v12, -3); }, 0},
                                           ResumeCase{"v10Step13", [] { return complete(v10, 13); }, 11},
                                           ResumeCase{"v10Step12DiscoveryUntested",
                                                      [] {
                                                          // Step 12 maps to 10, the discovery step itself. Its
                                                          // own answer is not needed to stand there, so the
                                                          // missing source changes nothing.
                                                          auto d = complete(v10, 12);
                                                          d.discoverySource.reset();
                                                          return d;
                                                      },
                                                      10},
                                           ResumeCase{"v10Step12AtDiscoveryStays",
                                                      [] {
                                                          // Step 13 maps to 11, past discovery, yet the
                                                          // missing source does not pull a v10 draft back to
                                                          // 10 as it would a v12 draft.
                                                          auto d = complete(v10, 13);
                                                          d.discoverySource.reset();
                                                          return d;
                                                      },
                                                      11},
                                           ResumeCase{"v10Step10", [] { return complete(v10, 10); }, 9},
                                           ResumeCase{"v10Step8", [] { return complete(v10, 8); }, 8},
                                           ResumeCase{"v11Step12", [] { return complete(v11, 12); }, 11},
                                           ResumeCase{"v11Step11", [] { return complete(v11, 11); }, 10},
                                           ResumeCase{"v11Step9", [] { return complete(v11, 9); }, 9},
                                           ResumeCase{"v12DiscoveryTested",
                                                      [] {
                                                          // The source is present but not a known choice,
                                                          // which counts as unanswered in the current flow.
                                                          auto d = complete(v12, 11);
                                                          d.discoverySource = u"radio"_s;
                                                          return d;
                                                      },
                                                      10},
                                           ResumeCase{"mobileWithName",
                                                      [] {
                                                          // A named draft of the mobile flow resumes at 2, the
                                                          // count step, although its stored step is 11.
                                                          auto d = complete(u"mobile"_s, 11);
                                                          d.subscriptionCountId.reset();
                                                          return d;
                                                      },
                                                      2},
                                           ResumeCase{"mobileWithoutName",
                                                      [] {
                                                          // A name of blanks counts as none. The result, 1,
                                                          // lies beyond the stored step 0, so for this flow
                                                          // the stored step is not an upper limit.
                                                          auto d = complete(u"mobile"_s, 0);
                                                          d.displayName = u"  "_s;
                                                          return d;
                                                      },
                                                      1},
                                           ResumeCase{"countBandDisagrees",
                                                      [] {
                                                          // The id still says six_ten while 4 belongs to
                                                          // three_five. When both are present they must agree.
                                                          auto d = complete(v12, 11);
                                                          d.subscriptionCountNumber = 4;
                                                          return d;
                                                      },
                                                      2},
                                           ResumeCase{"countNumberOutOfRange",
                                                      [] {
                                                          // The id fits a large number, so it is the maximum
                                                          // of 20 that rejects 21.
                                                          auto d = complete(v12, 11);
                                                          d.subscriptionCountId = u"too_many"_s;
                                                          d.subscriptionCountNumber = 21;
                                                          return d;
                                                      },
                                                      2},
                                           ResumeCase{"countIdWithoutNumber",
                                                      [] {
                                                          // The number is optional: a valid id alone passes,
                                                          // and the draft keeps its place at 11.
                                                          auto d = complete(v12, 11);
                                                          d.subscriptionCountNumber.reset();
                                                          return d;
                                                      },
                                                      11},
                                           ResumeCase{"countNoneSkipsSpendAndUse",
                                                      [] {
                                                          // With no subscriptions there is nothing to ask
                                                          // about spend or weekly use, so their missing
                                                          // answers at steps 3 and 5 are skipped. The
                                                          // forgotten charge is still filled in here.
                                                          auto d = complete(v12, 11);
                                                          d.subscriptionCountId = u"none"_s;
                                                          d.subscriptionCountNumber = 0;
                                                          d.monthlySpendId.reset();
                                                          d.monthlySpendUsd.reset();
                                                          d.weeklyUseId.reset();
                                                          return d;
                                                      },
                                                      11},
                                           ResumeCase{"spendNotMultipleOfFive",
                                                      [] {
                                                          // 37 lies inside the 20_50 band, so the
                                                          // multiple-of-five rule is what rejects it.
                                                          auto d = complete(v12, 11);
                                                          d.monthlySpendUsd = 37;
                                                          return d;
                                                      },
                                                      3},
                                           ResumeCase{"spendBandDisagrees",
                                                      [] {
                                                          // 50 is a valid amount, but it is the lower edge of
                                                          // 50_100 and so contradicts the stored 20_50.
                                                          auto d = complete(v12, 11);
                                                          d.monthlySpendUsd = 50;
                                                          return d;
                                                      },
                                                      3},
                                           ResumeCase{"spendUnsureWithoutAmount",
                                                      [] {
                                                          // "unsure" has no amount to agree with and passes
                                                          // without one.
                                                          auto d = complete(v12, 11);
                                                          d.monthlySpendId = u"unsure"_s;
                                                          d.monthlySpendUsd.reset();
                                                          return d;
                                                      },
                                                      11},
                                           ResumeCase{"spendAbove300",
                                                      [] {
                                                          // The band agrees and 305 is a multiple of five,
                                                          // which leaves the limit of 300 as the reason for
                                                          // refusal.
                                                          auto d = complete(v12, 11);
                                                          d.monthlySpendId = u"over_200"_s;
                                                          d.monthlySpendUsd = 305;
                                                          return d;
                                                      },
                                                      3},
                                           ResumeCase{"forgottenChargeMissing",
                                                      [] {
                                                          // An id that is not among the choices is handled
                                                          // like a missing answer and leads back to its step,
                                                          // 4.
                                                          auto d = complete(v12, 11);
                                                          d.forgottenChargeId = u"often"_s;
                                                          return d;
                                                      },
                                                      4},
                                           ResumeCase{"weeklyUseMissing",
                                                      [] {
                                                          // The count is six_ten here, so weekly use is
                                                          // required; compare the case where a count of none
                                                          // skips it.
                                                          auto d = complete(v12, 11);
                                                          d.weeklyUseId.reset();
                                                          return d;
                                                      },
                                                      5},
                                           ResumeCase{"timezoneNoLongerListed",
                                                      [] {
                                                          // The zone is filled in but the lookup refuses it,
                                                          // so a zone that has left the list since the draft
                                                          // was stored has to be chosen again.
                                                          auto d = complete(v12, 11);
                                                          d.timezone = u"Mars/Olympus"_s;
                                                          return d;
                                                      },
                                                      9},
                                           ResumeCase{"timezoneNotTestedBeforeItsStep",
                                                      [] {
                                                          // The draft already stands at step 9, where the zone
                                                          // is asked. Checks stop before the current step, so
                                                          // an empty zone is fine.
                                                          auto d = complete(v12, 9);
                                                          d.timezone.clear();
                                                          return d;
                                                      },
                                                      9},
                                           ResumeCase{"timezoneTooLong",
                                                      [] {
                                                          auto d = complete(v12, 11);
                                                          d.timezone = QString(121, u'a');
                                                          return d;
                                                      },
                                                      9},
                                           ResumeCase{"nameTooLong",
                                                      [] {
                                                          // One character over the limit of 120, which sends
                                                          // the user back to the name.
                                                          auto d = complete(v12, 11);
                                                          d.displayName = QString(121, u'a');
                                                          return d;
                                                      },
                                                      1},
                                           ResumeCase{"nameOf120Passes",
                                                      [] {
                                                          // The raw text has 122 characters, but the two
                                                          // leading blanks are trimmed before measuring, so
                                                          // 120 remain and the name passes.
                                                          auto d = complete(v12, 3);
                                                          d.displayName = u"  "_s + QString(120, u'a');
                                                          return d;
                                                      },
                                                      3}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(ResumeRule, RoundedStepOfAStoredDraftResumesAtMostThere)
{
    const auto s = fromText(R"({"step":7.6,"flowVariant":"subscription_v12"})");
    ASSERT_TRUE(s.hasValue());
    auto d = complete(v12, 0);
    // Just the rounded step is taken over, 8 from 7.6, while the answers come from the complete
    // draft. With each earlier check passing, the result is the step itself.
    d.step = s.value().step;
    EXPECT_EQ(safeOnboardingResumeStep(d, [](const QString &) { return true; }), 8);
    // The parsed draft has the same step but no answers, so the empty name stops it at 1.
    EXPECT_EQ(safeOnboardingResumeStep(s.value(), [](const QString &) { return true; }), 1);
}

} // namespace
