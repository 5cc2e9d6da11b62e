/*
 * Reads the journey's JSON objects into plain values and answers small queries on them.
 * JourneySnapshot::fromJson fills a local snapshot and returns at the first member it cannot
 * accept, so a caller gets a whole summary or none, not a half-filled one. Absent and null members
 * pass and leave the defaults. Some members are checked but not kept.
 */
#include "feature/journey/journey_snapshot.h"

#include "feature/journey/journey_milestone.h"
#include "feature/journey/journey_work.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::journey {

namespace {

bool isAbsent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

// A text member: absent or null is empty; another kind is unreadable.
std::optional<QString> textOrEmpty(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return QString();
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// For members that are checked but not kept: a wrong kind still makes the summary unreadable.
bool textOrAbsent(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return isAbsent(v) || v.isString();
}

// Cuts the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

std::optional<JourneyGoal> JourneyGoal::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(u"id"_s), title = json.value(u"title"_s),
                     status = json.value(u"status"_s);
    if (!id.isString() || !title.isString() || !status.isString())
        return std::nullopt;
    return JourneyGoal{id.toString(), title.toString(), status.toString()};
}

std::optional<JourneyWork> JourneyWork::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(u"id"_s), title = json.value(u"title"_s), date = json.value(u"date"_s);
    if (!id.isString() || !title.isString() || !date.isString())
        return std::nullopt;
    return JourneyWork{id.toString(), title.toString(), date.toString()};
}

QDateTime JourneyWork::dateTime() const
{
    // Tried with milliseconds first, then without; when both fail the result stays invalid, and
    // the caller has to test isValid().
    QDateTime t = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(date, Qt::ISODate);
    return t;
}

std::optional<JourneyMilestone> JourneyMilestone::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(u"id"_s), threshold = json.value(u"threshold"_s),
                     earned = json.value(u"earnedDay"_s), token = json.value(u"token"_s);
    if (!id.isString() || !threshold.isDouble() || !earned.isString() || !token.isString())
        return std::nullopt;
    // The braces fill the fields in their declared order (id, earnedDay, token, threshold), so
    // reordering the struct means reordering this line. A day that does not parse gives an invalid
    // QDate and does not reject the milestone.
    return JourneyMilestone{id.toString(), QDate::fromString(earned.toString(), Qt::ISODate),
                            token.toString(), truncated(threshold.toDouble())};
}

int JourneySnapshot::current() const
{
    const QJsonValue v = streak.value(u"current"_s);
    return v.isDouble() ? truncated(v.toDouble()) : 0;
}

// Returns a copy of the first match; fromJson() does not drop repeated ids, so a later goal with
// the same id is not found.
std::optional<JourneyGoal> JourneySnapshot::goal(const QString &id) const
{
    for (const JourneyGoal &g : goals)
        if (g.id == id)
            return g;
    return std::nullopt;
}

std::optional<JourneySnapshot> JourneySnapshot::fromJson(const QJsonObject &json)
{
    JourneySnapshot s;
    // Just a JSON true enables the journey: absent, null, 1 and "true" all read as false, and none
    // of them makes the summary unreadable.
    s.enabled = json.value(u"enabled"_s) == QJsonValue(true);

    const QJsonValue goals = json.value(u"goals"_s);
    if (!isAbsent(goals)) {
        if (!goals.isArray())
            return std::nullopt;
        for (const QJsonValue g : goals.toArray()) {
            if (!g.isObject())
                return std::nullopt;
            auto goal = JourneyGoal::fromJson(g.toObject());
            if (!goal)
                return std::nullopt;
            s.goals << *goal;
        }
    }
    // The selected goal's id is checked for its kind only; the snapshot has no field for it.
    if (!textOrAbsent(json, u"selectedGoalId"_s))
        return std::nullopt;
    const auto suggestion = textOrEmpty(json, u"suggestion"_s);
    const auto today = textOrEmpty(json, u"today"_s);
    if (!suggestion || !today || !textOrAbsent(json, u"trackingStartedAt"_s) ||
        !textOrAbsent(json, u"timezone"_s))
        return std::nullopt;
    s.suggestion = *suggestion;
    s.today = *today;

    const QJsonValue days = json.value(u"activityDays"_s);
    if (!isAbsent(days)) {
        if (!days.isArray())
            return std::nullopt;
        for (const QJsonValue d : days.toArray()) {
            if (!d.isString())
                return std::nullopt;
            // A set, so a day that is sent twice counts once.
            s.activityDays.insert(d.toString());
        }
    }
    const QJsonValue counts = json.value(u"activityCounts"_s);
    if (!isAbsent(counts)) {
        if (!counts.isObject())
            return std::nullopt;
        const QJsonObject o = counts.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.value().isDouble())
                return std::nullopt;
            // The key is kept as sent, so {"2026-03-07": 2} stores 2 under "2026-03-07".
            s.activityCounts.insert(it.key(), truncated(it.value().toDouble()));
        }
    }
    const auto start = textOrEmpty(json, u"trackingStartDay"_s);
    if (!start)
        return std::nullopt;
    s.trackingStartDay = *start;

    const QJsonValue latest = json.value(u"latest"_s);
    // An object here has to read as a JourneyWork, but the item itself is not kept in the
    // snapshot.
    if (latest.isObject() && !JourneyWork::fromJson(latest.toObject()))
        return std::nullopt;

    const QJsonValue streak = json.value(u"streak"_s);
    if (!isAbsent(streak)) {
        if (!streak.isObject())
            return std::nullopt;
        // Kept as raw JSON: its members are not checked here, and current() copes with a "current"
        // that is no number.
        s.streak = streak.toObject();
    }
    return s;
}

} // namespace osvara::journey
