/*
 * Turns lesson progress between JSON and a record, merges two records and lists what one lacks
 * against another. Reading is lenient, so odd values become text or defaults, and a bad version
 * alone rejects the record. Merging takes the union of the id sets and then picks the status from
 * that union and both sides' statuses. The merged record can then be compared with the server's
 * earlier one to get the steps still to be sent.
 */
#include "feature/journey/product_education_progress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::journey {
namespace {

// The lessons allComplete() requires; one left out here would not hold back the "completed" status
// in merge().
const QList<core::EducationLesson> allLessons{
    core::EducationLesson::chatBasics, core::EducationLesson::atMiniApps,
    core::EducationLesson::conversationHistory, core::EducationLesson::scheduledTasks};

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return value.isNull() ? u"null"_s : QString();
}

// Duplicates are dropped after conversion to text, so [3, "3", "a"] gives "3", "a". Anything but
// an array gives an empty set.
QStringList setOf(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue item : value.toArray()) {
        const QString id = textOf(item);
        if (!out.contains(id))
            out.append(id);
    }
    return out;
}

// The server's order comes first: server [b, c] with local [a, b] gives [b, c, a].
QStringList united(const QStringList &server, const QStringList &local)
{
    QStringList out = server;
    for (const QString &id : local)
        if (!out.contains(id))
            out.append(id);
    return out;
}

} // namespace

std::optional<ProductEducationProgress> ProductEducationProgress::fromJson(const QJsonObject &json)
{
    ProductEducationProgress p;
    // A missing version keeps the default 1, while one that is present must be a number and is
    // rounded, so 1.6 reads as 2.
    if (json.contains(u"version"_s)) {
        if (!json.value(u"version"_s).isDouble())
            return std::nullopt;
        p.version = int(std::lround(json.value(u"version"_s).toDouble()));
    }
    if (json.contains(u"status"_s))
        p.status = textOf(json.value(u"status"_s));
    p.completedLessonIds = setOf(json.value(u"completedLessonIds"_s));
    p.dismissedLessonIds = setOf(json.value(u"dismissedLessonIds"_s));
    p.acknowledgedTipIds = setOf(json.value(u"acknowledgedTipIds"_s));
    if (json.contains(u"lastLessonId"_s))
        p.lastLessonId = textOf(json.value(u"lastLessonId"_s));
    return p;
}

QJsonObject ProductEducationProgress::toJson() const
{
    QJsonObject json{{u"version"_s, version},
                     {u"status"_s, status},
                     {u"completedLessonIds"_s, QJsonArray::fromStringList(completedLessonIds)},
                     {u"dismissedLessonIds"_s, QJsonArray::fromStringList(dismissedLessonIds)},
                     {u"acknowledgedTipIds"_s, QJsonArray::fromStringList(acknowledgedTipIds)}};
    if (lastLessonId)
        json.insert(u"lastLessonId"_s, *lastLessonId);
    return json;
}

// QJsonDocument takes only an array or object at its top, so a lone string goes through an array:
// "skipped" becomes ["skipped"], and cutting the first and last byte leaves the quoted text with
// Qt's escaping.
QByteArray ProductEducationProgress::toJsonText() const
{
    // Each value is written on its own as the one element of an array, then unwrapped.
    const auto value = [](const QJsonValue &v) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    };
    QByteArray out = "{\"version\":" + QByteArray::number(version);
    out += ",\"status\":" + value(status);
    out += ",\"completedLessonIds\":" + value(QJsonArray::fromStringList(completedLessonIds));
    out += ",\"dismissedLessonIds\":" + value(QJsonArray::fromStringList(dismissedLessonIds));
    out += ",\"acknowledgedTipIds\":" + value(QJsonArray::fromStringList(acknowledgedTipIds));
    if (lastLessonId)
        out += ",\"lastLessonId\":" + value(*lastLessonId);
    return out + '}';
}

bool ProductEducationProgress::isComplete(core::EducationLesson lesson) const
{
    return completedLessonIds.contains(core::educationLessonId(lesson));
}

bool ProductEducationProgress::isDismissed(core::EducationLesson lesson) const
{
    return dismissedLessonIds.contains(core::educationLessonId(lesson));
}

bool ProductEducationProgress::allComplete() const
{
    for (const auto lesson : allLessons)
        if (!isComplete(lesson))
            return false;
    return true;
}

// The sets are merged first because the status depends on the united completed set: two sides that
// each finished two different lessons of the four give "completed".
ProductEducationProgress ProductEducationProgress::merge(const ProductEducationProgress &local,
                                                         const ProductEducationProgress &server)
{
    ProductEducationProgress m;
    m.version = 1;
    m.completedLessonIds = united(server.completedLessonIds, local.completedLessonIds);
    m.dismissedLessonIds = united(server.dismissedLessonIds, local.dismissedLessonIds);
    m.acknowledgedTipIds = united(server.acknowledgedTipIds, local.acknowledgedTipIds);
    const auto either = [&](const QString &status) {
        return local.status == status || server.status == status;
    };
    // The order of the tests is the precedence: "completed" on either side beats "skipped", and
    // "skipped" beats "in_progress". With neither, one completed lesson is enough for
    // "in_progress", even if both sides say "not_started".
    if (m.allComplete() || either(u"completed"_s))
        m.status = u"completed"_s;
    else if (either(u"skipped"_s))
        m.status = u"skipped"_s;
    else if (m.completedLessonIds.isEmpty())
        m.status = either(u"in_progress"_s) ? u"in_progress"_s : u"not_started"_s;
    else
        m.status = u"in_progress"_s;
    m.lastLessonId = local.lastLessonId ? local.lastLessonId : server.lastLessonId;
    return m;
}

// Call this on the merged record with the server's record from before the merge. With lessons [a,
// b] here and [a] there, and "completed" only here, the steps are "complete_lesson" for b, then
// "complete". Equal records give no steps.
QList<ProductEducationStep>
ProductEducationProgress::stepsMissingFrom(const ProductEducationProgress &server) const
{
    QList<ProductEducationStep> steps;
    for (const QString &id : completedLessonIds)
        if (!server.completedLessonIds.contains(id))
            steps.append({u"complete_lesson"_s, id, {}});
    for (const QString &id : acknowledgedTipIds)
        if (!server.acknowledgedTipIds.contains(id))
            steps.append({u"acknowledge_tip"_s, {}, id});
    for (const QString &id : dismissedLessonIds)
        if (!server.dismissedLessonIds.contains(id))
            steps.append({u"dismiss_lesson"_s, id, {}});
    if (status == u"skipped"_s && server.status != u"skipped"_s)
        steps.append({u"skip"_s, {}, {}});
    else if (status == u"completed"_s && server.status != u"completed"_s)
        steps.append({u"complete"_s, {}, {}});
    return steps;
}

} // namespace osvara::journey
