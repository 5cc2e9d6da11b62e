#pragma once
// JourneyMilestone: a streak milestone the backend awarded, as its claim carries it.
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::journey {

struct JourneyMilestone {
    QString id;
    // Invalid when the day key the backend sent does not read as a date.
    QDate earnedDay;
    QString token;
    int threshold = 0;

    // None when "id", "earnedDay" or "token" is not a text or "threshold" not a number.
    static std::optional<JourneyMilestone> fromJson(const QJsonObject &json);
    bool operator==(const JourneyMilestone &) const = default;
};

} // namespace osvara::journey
