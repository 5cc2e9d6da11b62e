#pragma once
// JourneyWork: one chat linked to a goal, with the time of its latest activity.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::journey {

struct JourneyWork {
    QString id;
    QString title;
    QString date; // ISO-8601; its part before "T" is the day

    // The day part of the date ("2026-03-07").
    QString day() const { return date.section(u'T', 0, 0); }
    // The date as a time; invalid when it does not parse.
    QDateTime dateTime() const;
    // None unless "id", "title" and "date" are texts.
    static std::optional<JourneyWork> fromJson(const QJsonObject &json);
    bool operator==(const JourneyWork &) const = default;
};

} // namespace osvara::journey
