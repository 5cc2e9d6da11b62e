/*
 * Reads and writes the saved setup answers as JSON and works out where a returning user may
 * continue. Reading is lenient with text, which is converted from whatever type was stored, but
 * strict with numbers: one of the wrong type rejects the whole draft. Reading does not judge the
 * answers; a count of 25 is kept as it is. safeOnboardingResumeStep judges them later: it
 * translates the stored step to the current flow, then walks from the start and stops at the first
 * answer that does not pass.
 */
#include "feature/onboarding/model/onboarding_draft_snapshot.h"

#include "core/json/json_text.h"
#include "feature/onboarding/model/emotional_onboarding.h"
#include "feature/onboarding/model/onboarding_flow.h"
#include "feature/onboarding/model/onboarding_keys.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using osvara::core::JsonObject;
using osvara::core::JsonValue;

namespace osvara::onboarding {
namespace {

constexpr double wholeLimit = 9.0e15; // beyond this a stored number is saturated, not converted

// The text form of a stored value, or none for a missing key or null.
std::optional<QString> textOf(const JsonValue &v)
{
    // Absent and null both mean "not answered". An empty string is a value and is returned as
    // such, so it does not trigger a caller's fallback.
    if (v.isUndefined() || v.isNull() || v.isInvalid())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    if (v.isInteger())
        return QString::number(v.toInteger());
    if (v.isDouble())
        return core::JsonText::realText(v.toDouble());
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return QString::fromUtf8(core::JsonText::serialize(v));
}

enum class Rounding { nearest, towardZero };

// A number or null; anything else fails the whole read.
core::Expected<std::optional<qint64>, QString> wholeOf(const JsonValue &v, const QString &key, Rounding r)
{
    // A success that holds no number, which lets callers tell "not answered" from the error below.
    if (v.isUndefined() || v.isNull() || v.isInvalid())
        return std::optional<qint64>();
    if (v.isInteger())
        return std::optional<qint64>(v.toInteger());
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Neither NaN nor infinity has a whole value, and clamping would let NaN through to the
        // conversion.
        if (!std::isfinite(d))
            return core::unexpected(key);
        const double whole = r == Rounding::nearest ? std::round(d) : std::trunc(d);
        // Clamped while still a double, because converting a double outside the integer's range is
        // undefined. Before that, 2.5 becomes 3 with nearest and 2 with towardZero.
        return std::optional<qint64>(qint64(std::clamp(whole, -wholeLimit, wholeLimit)));
    }
    // A string such as "4" also ends here; the error is the key, so the caller can tell which
    // field failed.
    return core::unexpected(key);
}

// Writes an explicit null for a missing answer, so the key stays in the object; textOf and wholeOf
// read it back as none.
JsonValue orNull(const std::optional<QString> &v)
{
    return v ? JsonValue(*v) : JsonValue(nullptr);
}

JsonValue orNull(const std::optional<qint64> &v)
{
    return v ? JsonValue(*v) : JsonValue(nullptr);
}

} // namespace

// Stops at the first number that cannot be read and returns its key; no partly filled snapshot
// gets out.
core::Expected<OnboardingDraftSnapshot, QString> OnboardingDraftSnapshot::fromJson(const JsonObject &json)
{
    OnboardingDraftSnapshot s;
    const auto value = [&json](const char *key) { return json.value(QString::fromLatin1(key)); };
    const auto text = [&value](const char *key, const QString &fallback) {
        return textOf(value(key)).value_or(fallback);
    };

    // The one number rounded to nearest; the others drop their fraction. It is not limited here,
    // since safeOnboardingResumeStep clamps it after translating it.
    const auto step = wholeOf(value("step"), u"step"_s, Rounding::nearest);
    if (!step)
        return core::unexpected(step.error());
    s.step = step.value().value_or(0);
    s.flowVariant = text("flowVariant", u"mobile"_s);
    s.discoverySource = textOf(value("discoverySource"));
    s.displayName = text("displayName", {});
    s.timezone = text("timezone", {});
    s.goalText = text("goalText", {});
    s.goalId = text("goalId", {});
    s.goalSuggestionId = textOf(value("goalSuggestionId"));
    s.motivationId = textOf(value("motivationId"));
    s.obstacleId = textOf(value("obstacleId"));
    s.workingStyleId = textOf(value("workingStyleId"));
    s.subscriptionCountId = textOf(value("subscriptionCountId"));
    const auto count =
        wholeOf(value("subscriptionCountNumber"), u"subscriptionCountNumber"_s, Rounding::towardZero);
    if (!count)
        return core::unexpected(count.error());
    s.subscriptionCountNumber = count.value();
    s.monthlySpendId = textOf(value("monthlySpendId"));
    const auto usd = wholeOf(value("monthlySpendUsd"), u"monthlySpendUsd"_s, Rounding::towardZero);
    if (!usd)
        return core::unexpected(usd.error());
    s.monthlySpendUsd = usd.value();
    s.forgottenChargeId = textOf(value("forgottenChargeId"));
    s.subscriptionPainId = textOf(value("subscriptionPainId"));
    s.weeklyUseId = textOf(value("weeklyUseId"));
    s.timing = text("timing", u"This week"_s);
    const auto hour = wholeOf(value("checkInHour"), u"checkInHour"_s, Rounding::towardZero);
    if (!hour)
        return core::unexpected(hour.error());
    // The default applies before the limits: no hour gives 9, 27 gives 23 and -2 gives 0.
    s.checkInHour = std::clamp<qint64>(hour.value().value_or(9), 0, 23);
    const auto minute = wholeOf(value("checkInMinute"), u"checkInMinute"_s, Rounding::towardZero);
    if (!minute)
        return core::unexpected(minute.error());
    s.checkInMinute = std::clamp<qint64>(minute.value().value_or(0), 0, 59);
    return s;
}

// Uses the same keys as fromJson. A field added to only one of the two would be lost on the next
// save and load.
JsonObject OnboardingDraftSnapshot::toJson() const
{
    JsonObject o;
    o.insert(u"step"_s, step);
    o.insert(u"flowVariant"_s, flowVariant);
    o.insert(u"discoverySource"_s, orNull(discoverySource));
    o.insert(u"displayName"_s, displayName);
    o.insert(u"timezone"_s, timezone);
    o.insert(u"goalText"_s, goalText);
    o.insert(u"goalId"_s, goalId);
    o.insert(u"goalSuggestionId"_s, orNull(goalSuggestionId));
    o.insert(u"motivationId"_s, orNull(motivationId));
    o.insert(u"obstacleId"_s, orNull(obstacleId));
    o.insert(u"workingStyleId"_s, orNull(workingStyleId));
    o.insert(u"subscriptionCountId"_s, orNull(subscriptionCountId));
    o.insert(u"subscriptionCountNumber"_s, orNull(subscriptionCountNumber));
    o.insert(u"monthlySpendId"_s, orNull(monthlySpendId));
    o.insert(u"monthlySpendUsd"_s, orNull(monthlySpendUsd));
    o.insert(u"forgottenChargeId"_s, orNull(forgottenChargeId));
    o.insert(u"subscriptionPainId"_s, orNull(subscriptionPainId));
    o.insert(u"weeklyUseId"_s, orNull(weeklyUseId));
    o.insert(u"timing"_s, timing);
    o.insert(u"checkInHour"_s, checkInHour);
    o.insert(u"checkInMinute"_s, checkInMinute);
    return o;
}

namespace {

bool isOneOf(const std::optional<QString> &id, const QList<QString> &ids)
{
    return id && ids.contains(*id);
}

// Surrounding spaces do not count, so a text of blanks fails; the length is in UTF-16 units.
bool hasLength(const QString &text, int max)
{
    const qsizetype n = text.trimmed().size();
    return n >= 1 && n <= max;
}

// Tells whether the draft holds a valid answer for a step. Steps that ask nothing pass.
bool answerPasses(OnboardingStepId step, const OnboardingDraftSnapshot &d,
                  const std::function<bool(const QString &)> &isSupportedTimezone)
{
    const bool noSubscriptions = d.subscriptionCountId == u"none"_s;
    switch (step) {
    case OnboardingStepId::preferredName:
        return hasLength(d.displayName, 120);
    case OnboardingStepId::subscriptionCount:
        if (!isOneOf(d.subscriptionCountId, EmotionalOnboarding::subscriptionCountIds()))
            return false;
        if (d.subscriptionCountNumber) {
            const qint64 n = *d.subscriptionCountNumber;
            // The range is tested first, so the narrowing to int cannot change the value. Number
            // and id must also agree: 4 passes with "three_five" and fails with "six_ten".
            return n >= 0 && n <= 20 && EmotionalOnboarding::countBand(int(n)) == *d.subscriptionCountId;
        }
        return true;
    case OnboardingStepId::monthlySpend:
        // Without subscriptions there is nothing to spend on or use, so these two steps need no
        // answer. The forgotten charge is still required.
        if (noSubscriptions)
            return true;
        if (!isOneOf(d.monthlySpendId, EmotionalOnboarding::monthlySpendIds()))
            return false;
        if (d.monthlySpendUsd) {
            const qint64 a = *d.monthlySpendUsd;
            // Amounts move in steps of five: with "20_50", 45 passes and 47 does not. An amount
            // beside "unsure" always fails, because spendBand never returns that id.
            return a >= 0 && a <= 300 && a % 5 == 0 &&
                   EmotionalOnboarding::spendBand(int(a)) == *d.monthlySpendId;
        }
        return true;
    case OnboardingStepId::forgottenCharge:
        return d.forgottenChargeId &&
               EmotionalOnboarding::isChoiceId(EmotionalOnboarding::forgottenChargeChoices(),
                                               *d.forgottenChargeId);
    case OnboardingStepId::weeklyUse:
        if (noSubscriptions)
            return true;
        return d.weeklyUseId &&
               EmotionalOnboarding::isChoiceId(EmotionalOnboarding::weeklyUseChoices(), *d.weeklyUseId);
    case OnboardingStepId::timezone:
        // Without a check function no timezone passes; testing it first also avoids calling an
        // empty std::function, which would throw.
        return hasLength(d.timezone, 120) && isSupportedTimezone && isSupportedTimezone(d.timezone.trimmed());
    case OnboardingStepId::discovery:
        // Drafts of other flows are not held back for lacking this answer.
        if (d.flowVariant != keys::flowV12)
            return true;
        return d.discoverySource &&
               EmotionalOnboarding::isChoiceId(EmotionalOnboarding::discoveryChoices(), *d.discoverySource);
    case OnboardingStepId::belief:
    case OnboardingStepId::subscriptionReveal:
    case OnboardingStepId::appIntro:
    case OnboardingStepId::subscriptionProof:
    case OnboardingStepId::socialProof:
        return true;
    }
    return true;
}

} // namespace

// Returns a position in the current flow that is never beyond the translated step. The answer at
// that position itself is not checked, since the user is about to give it.
int safeOnboardingResumeStep(const OnboardingDraftSnapshot &d,
                             const std::function<bool(const QString &)> &isSupportedTimezone)
{
    const QString &flow = d.flowVariant;
    // For any other flow the stored step is ignored; only a non-blank name saves the user from
    // starting at the name step.
    if (flow != keys::flowV10 && flow != keys::flowV11 && flow != keys::flowV12)
        return d.displayName.trimmed().isEmpty()
                   ? OsvaraOnboardingFlow::indexOf(OnboardingStepId::preferredName)
                   : OsvaraOnboardingFlow::indexOf(OnboardingStepId::subscriptionCount);
    qint64 step = d.step;
    if (flow == keys::flowV10) {
        // Translates positions of this older flow, highest first because 13 also satisfies the
        // lower tests: 13 and up become 11, 12 becomes 10, and 9 to 11 become 9. Steps below 9
        // stay.
        if (step >= 13)
            step = 11;
        else if (step == 12)
            step = 10;
        else if (step >= 9)
            step = 9;
    } else if (flow == keys::flowV11) {
        // Here the limits lie one lower: 12 and up become 11, 11 becomes 10, and 9 and 10 become
        // 9. A stored 12 thus resumes at 11 in this flow but at 10 in the one above.
        if (step >= 12)
            step = 11;
        else if (step == 11)
            step = 10;
        else if (step >= 9)
            step = 9;
    }
    // Clamped in 64 bits before narrowing, so a huge or negative stored step still gives a valid
    // position.
    const int target = int(std::clamp<qint64>(step, 0, OsvaraOnboardingFlow::length - 1));
    // A stored step alone is not enough: if the target is 7 and the answer at position 3 fails,
    // the user resumes at 3.
    for (int position = 0; position < target; ++position)
        if (!answerPasses(OsvaraOnboardingFlow::at(position).id, d, isSupportedTimezone))
            return position;
    return target;
}

} // namespace osvara::onboarding
