/*
 * Decides when an automatic permission offer may appear, by comparing visit numbers rather than
 * times. Reserving an offer stamps the current visit as blocked, and eligibility fails until a
 * long enough stay in the background raises the visit number. Pausing records when that stay began
 * and resuming measures it, so the two belong in that order. The stored text is written and parsed
 * here too, and parsing rejects any record that breaks the visit ordering.
 */
#include "feature/notifications/notification_permission_policy.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

namespace {
const QString invalidPolicy = u"Invalid notification permission policy"_s;

// A JSON number that is a whole number in the 53-bit range.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Converting to an integer and back drops a fraction, so 3.0 passes and 3.5 fails. The bounds
    // keep to the whole numbers a double holds exactly.
    if (d != double(qint64(d)) || d > 9007199254740991.0 || d < -9007199254740991.0)
        return std::nullopt;
    return qint64(d);
}
} // namespace

NotificationPermissionPolicy NotificationPermissionPolicy::fresh()
{
    // The defaults have visit 0 and blockedVisit -1, which differ, so an offer is eligible at
    // once.
    return {};
}

NotificationPermissionPolicy NotificationPermissionPolicy::plain()
{
    NotificationPermissionPolicy p;
    // Equal to the starting visit 0, so no offer is eligible until resume() moves the visit to 1.
    p.blockedVisit = 0;
    return p;
}

NotificationPermissionPolicy NotificationPermissionPolicy::firstOfferDeferred()
{
    NotificationPermissionPolicy p = plain();
    // On top of the blocked visit, this rules out the post-onboarding offer in later visits as
    // well; the scheduled-task one can still come from visit 1 on.
    p.onboardingShown = true;
    return p;
}

NotificationPermissionPolicy NotificationPermissionPolicy::closed()
{
    NotificationPermissionPolicy p;
    // pause(), resume() and reserve() all copy this flag unchanged, so no later visit reopens the
    // offers.
    p.suppressed = true;
    return p;
}

QJsonObject NotificationPermissionPolicy::toJson() const
{
    QJsonObject json;
    json.insert(u"version"_s, version);
    json.insert(u"onboardingShown"_s, onboardingShown);
    json.insert(u"scheduleShown"_s, scheduleShown);
    json.insert(u"suppressed"_s, suppressed);
    json.insert(u"visit"_s, visit);
    json.insert(u"blockedVisit"_s, blockedVisit);
    json.insert(u"inlineDismissedVisit"_s, inlineDismissedVisit);
    json.insert(u"backgroundAt"_s, backgroundAt ? QJsonValue(*backgroundAt) : QJsonValue(QJsonValue::Null));
    return json;
}

QString NotificationPermissionPolicy::toJsonText() const
{
    // QJsonObject sorts its keys, so the text is put together in field order here.
    const auto flag = [](bool b) { return b ? u"true"_s : u"false"_s; };
    // Every value is a number, a boolean or null, so nothing needs escaping. A field added here
    // must be added to toJson() and fromJson() too.
    return u"{\"version\":"_s + QString::number(version) + u",\"onboardingShown\":"_s +
           flag(onboardingShown) + u",\"scheduleShown\":"_s + flag(scheduleShown) + u",\"suppressed\":"_s +
           flag(suppressed) + u",\"visit\":"_s + QString::number(visit) + u",\"blockedVisit\":"_s +
           QString::number(blockedVisit) + u",\"inlineDismissedVisit\":"_s +
           QString::number(inlineDismissedVisit) + u",\"backgroundAt\":"_s +
           (backgroundAt ? QString::number(*backgroundAt) : u"null"_s) + u'}';
}

core::Expected<NotificationPermissionPolicy, QString>
NotificationPermissionPolicy::fromJson(const QJsonObject &json)
{
    const auto fail = [] { return core::unexpected(invalidPolicy); };
    // A missing or non-integer version gives an empty optional, which also differs from the
    // constant and fails.
    if (integer(json.value(u"version"_s)) != version)
        return fail();
    const QJsonValue onboarding = json.value(u"onboardingShown"_s);
    const QJsonValue schedule = json.value(u"scheduleShown"_s);
    const QJsonValue suppressedValue = json.value(u"suppressed"_s);
    if (!onboarding.isBool() || !schedule.isBool() || !suppressedValue.isBool())
        return fail();
    const auto visitValue = integer(json.value(u"visit"_s));
    const auto blocked = integer(json.value(u"blockedVisit"_s));
    const auto dismissed = integer(json.value(u"inlineDismissedVisit"_s));
    // Both visit marks run from -1, meaning never, up to the current visit. With visit 3, a
    // blockedVisit of 3 is accepted and 4 is refused, as it would block a visit that has not
    // happened yet.
    if (!visitValue || *visitValue < 0 || !blocked || *blocked < -1 || *blocked > *visitValue || !dismissed ||
        *dismissed < -1 || *dismissed > *visitValue)
        return fail();
    NotificationPermissionPolicy p;
    const QJsonValue background = json.value(u"backgroundAt"_s);
    // Absent and null both mean the application was in front; any other value must be a whole
    // number of at least 0.
    if (!background.isUndefined() && !background.isNull()) {
        const auto at = integer(background);
        if (!at || *at < 0)
            return fail();
        p.backgroundAt = *at;
    }
    p.onboardingShown = onboarding.toBool();
    p.scheduleShown = schedule.toBool();
    p.suppressed = suppressedValue.toBool();
    p.visit = *visitValue;
    p.blockedVisit = *blocked;
    p.inlineDismissedVisit = *dismissed;
    return p;
}

NotificationPermissionPolicy NotificationPermissionPolicy::migrate(const std::optional<QString> &journey,
                                                                   bool promptShown)
{
    // The order matters: a prompt already shown closes the offers whatever the journey says, even
    // "unseen".
    if (promptShown || journey == u"complete"_s)
        return closed();
    if (journey == u"firstDeferred"_s)
        return firstOfferDeferred();
    if (!journey || *journey == u"unseen"_s)
        return fresh();
    // Any other journey value lands here and waits for the next visit.
    return plain();
}

NotificationPermissionPolicy NotificationPermissionPolicy::pause(qint64 nowMs) const
{
    NotificationPermissionPolicy p = *this;
    // The first pause counts: a repeated one must not move the start forward and shorten the
    // measured stay.
    if (!p.backgroundAt)
        p.backgroundAt = nowMs;
    return p;
}

NotificationPermissionPolicy NotificationPermissionPolicy::resume(qint64 nowMs) const
{
    NotificationPermissionPolicy p = *this;
    // Paused at 1,000,000 and resumed at 2,800,000, the difference is exactly 1,800,000 and a new
    // visit begins; one millisecond less stays in the old one. A clock set back gives a negative
    // difference and no new visit.
    if (backgroundAt && nowMs - *backgroundAt >= newVisitAfterMs)
        ++p.visit;
    // Cleared even after a short stay, so a second resume without a pause cannot count the same
    // stay again.
    p.backgroundAt.reset();
    return p;
}

NotificationPermissionPolicy NotificationPermissionPolicy::reserve(NotificationPermissionMoment moment) const
{
    NotificationPermissionPolicy p = *this;
    p.onboardingShown = onboardingShown || moment == NotificationPermissionMoment::postOnboarding;
    p.scheduleShown = scheduleShown || moment == NotificationPermissionMoment::scheduledTask;
    // Set for every moment, so one reservation blocks all offers for the rest of this visit.
    p.blockedVisit = visit;
    return p;
}

bool NotificationPermissionPolicy::isEligible(NotificationPermissionMoment moment) const
{
    // Once the scheduled-task offer was shown, no moment is eligible any more, post-onboarding
    // included.
    if (suppressed || blockedVisit == visit || scheduleShown)
        return false;
    if (int(onboardingShown) + int(scheduleShown) >= 2)
        return false;
    return moment != NotificationPermissionMoment::postOnboarding || !onboardingShown;
}

} // namespace osvara::notifications
