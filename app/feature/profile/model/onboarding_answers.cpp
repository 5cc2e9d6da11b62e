/*
 * Turns the onboarding answers into the JSON body shared by draft and completion. Fixed values
 * from the network keys are mixed in with the user's answers, and the order of the inserts is the
 * order of the keys, so moving a line changes the body. An absent answer is either written as null
 * through text() or left out by an if, depending on the key.
 */
#include "feature/profile/model/onboarding_answers.h"

#include "feature/profile/model/profile_network_keys.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::profile {
namespace {

// Only an absent value becomes null; an empty string is sent as an empty string.
core::JsonValue text(const std::optional<QString> &value)
{
    return value ? core::JsonValue(*value) : core::JsonValue(nullptr);
}

// A whole amount goes out as an integer ("25"), any other as a real.
core::JsonValue amount(double value)
{
    // The bound lies just under 2^53, up to which a double holds every integer exactly, so the
    // cast neither overflows nor changes the value. 25.0 goes out as 25, and 12.5 stays a real.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15)
        return core::JsonValue(qint64(value));
    return core::JsonValue(value);
}

} // namespace

core::JsonObject onboardingBody(const OnboardingAnswers &a, bool complete)
{
    core::JsonObject body;
    body.insert(u"displayName"_s, text(a.displayName));
    body.insert(u"assistantName"_s, netkeys::assistantName);
    body.insert(u"tone"_s, netkeys::assistantTone);
    body.insert(u"timezone"_s, text(a.timezone));
    if (complete)
        body.insert(u"memorySeedEnabled"_s, true);
    body.insert(u"onboardingVersion"_s, netkeys::onboardingVersion);
    body.insert(u"catalogVersion"_s, a.catalogVersion);
    core::JsonArray goals;
    for (const QString &id : a.goalIds)
        goals.append(id);
    // Sent even without goals, as an empty array.
    body.insert(u"goalIds"_s, goals);
    body.insert(u"goalText"_s, text(a.goalText));
    body.insert(u"subscriptionCountId"_s, text(a.subscriptionCountId));
    if (a.monthlySpendId)
        body.insert(u"monthlySpendId"_s, *a.monthlySpendId);
    if (a.monthlySpendUsd)
        body.insert(u"monthlySpendUsd"_s, amount(*a.monthlySpendUsd));
    body.insert(u"forgottenChargeId"_s, text(a.forgottenChargeId));
    if (a.subscriptionPainId)
        body.insert(u"subscriptionPainId"_s, *a.subscriptionPainId);
    if (a.weeklyUseId)
        body.insert(u"weeklyUseId"_s, *a.weeklyUseId);
    if (a.discoverySource)
        body.insert(u"discoverySource"_s, *a.discoverySource);
    body.insert(u"recommendationId"_s, text(a.recommendationId));
    return body;
}

} // namespace osvara::profile
