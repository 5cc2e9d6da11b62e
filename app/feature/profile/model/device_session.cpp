/*
 * Reads device sessions out of a JSON reply and words them for display. listFrom unwraps the body
 * and passes each object entry to fromJson, which reads the fields through small lenient readers,
 * so a badly typed field becomes absent and does not reject the session. The display methods work
 * from the stored fields alone and choose their wording by which of them are filled.
 */
#include "feature/profile/model/device_session.h"

#include "feature/profile/model/profile_json_text.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::profile {

namespace {

// Blank text counts as absent, so the optionals filled by fromJson never hold an empty string.
std::optional<QString> optionalText(const QJsonValue &value)
{
    const QString text = jsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

bool DeviceSession::readCurrent(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isUndefined() || value.isNull())
        return false;
    // The text is not trimmed here: "TRUE" reads as true, while " true" and the number 1 read as
    // false.
    return jsonText(value).toLower() == u"true"_s;
}

std::optional<QDateTime> DeviceSession::readTime(const QJsonValue &value)
{
    const QString text = jsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Full date-time formats are tried before a bare day, because reading the day first could lose
    // a time that was sent.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        // A text readable only as a day, such as "2025-03-07", stands for the start of that day in
        // local time.
        parsed = day.startOfDay();
    }
    return parsed;
}

DeviceSession DeviceSession::fromJson(const QJsonObject &json)
{
    DeviceSession s;
    s.sessionId = jsonText(json.value(u"sessionId"_s)).trimmed();
    s.ipAddress = optionalText(json.value(u"ipAddress"_s));
    s.appName = optionalText(json.value(u"appName"_s));
    s.appVersion = optionalText(json.value(u"appVersion"_s));
    s.os = optionalText(json.value(u"os"_s));
    s.model = optionalText(json.value(u"model"_s));
    s.current = readCurrent(json.value(u"current"_s));
    s.lastSeenAt = readTime(json.value(u"lastSeenAt"_s));
    return s;
}

QList<DeviceSession> DeviceSession::listFrom(const QJsonValue &body)
{
    const QJsonValue data = body.toObject().value(u"data"_s);
    // A body or "data" of the wrong type ends up as a null value here, which the array test below
    // turns into an empty list.
    const QJsonValue sessions = data.isObject() ? data.toObject().value(u"sessions"_s) : QJsonValue();
    QList<DeviceSession> out;
    if (!sessions.isArray())
        return out;
    for (const QJsonValue entry : sessions.toArray()) {
        if (!entry.isObject())
            continue;
        DeviceSession s = fromJson(entry.toObject());
        // A session without an id is dropped, since revoking one needs the id. Repeated ids are
        // kept as sent.
        if (!s.sessionId.isEmpty())
            out.append(std::move(s));
    }
    return out;
}

QString DeviceSession::title() const
{
    // Trimmed again because the fields are public and can be set without going through fromJson.
    QString m = model.value_or(QString()).trimmed();
    QString o = os.value_or(QString()).trimmed();
    if (!m.isEmpty() && !o.isEmpty())
        return m + u" \u2022 "_s + o;
    if (!m.isEmpty())
        return m;
    if (!o.isEmpty())
        return o;
    return u"Unknown device"_s;
}

QString DeviceSession::subtitle() const
{
    QStringList lines;
    // The version is shown only beside an app name; a version alone adds no line.
    if (appName && !appName->isEmpty())
        lines << (appVersion && !appVersion->isEmpty() ? *appName + u' ' + *appVersion : *appName);
    if (ipAddress && !ipAddress->isEmpty())
        lines << u"IP: "_s + *ipAddress;
    if (lastSeenAt)
        lines << formatDateTime(*lastSeenAt);
    if (lines.isEmpty())
        return u"Session: "_s + sessionId;
    return lines.join(u'\n');
}

bool DeviceSession::isDesktop() const
{
    const QString o = os.value_or(QString()).toLower();
    return o.contains(u"mac"_s) || o.contains(u"windows"_s) || o.contains(u"linux"_s);
}

QString DeviceSession::formatDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Twelve-hour clock: hours 0 and 12 both show as 12, and 13 shows as 1. So 00:05 reads "12:05
    // AM" and 12:05 reads "12:05 PM".
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    // Pads to two digits, 7 to "07", for the month, day and minute; the hour stays unpadded.
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    return QString::number(d.year()) + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' +
           QString::number(hour) + u':' + two(t.minute()) + (t.hour() < 12 ? u" AM"_s : u" PM"_s);
}

} // namespace osvara::profile
