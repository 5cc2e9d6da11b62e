#pragma once
// JourneySnapshot: the journey summary, read strictly: a key of the wrong kind, or a goal, an
// activity day or count, or a latest work item that does not read, makes the whole summary
// unreadable.
#include "feature/journey/journey_goal.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace osvara::journey {

struct JourneySnapshot {
    bool enabled = false;
    QList<JourneyGoal> goals;
    QString suggestion;
    QString today; // the backend's day key, or empty
    QSet<QString> activityDays;
    QHash<QString, int> activityCounts;
    QString trackingStartDay;
    QJsonObject streak;

    // The streak's "current" truncated to an integer; 0 when it is not a number.
    int current() const;
    std::optional<JourneyGoal> goal(const QString &id) const;
    static std::optional<JourneySnapshot> fromJson(const QJsonObject &json);
    bool operator==(const JourneySnapshot &) const = default;
};

// The controller's state: the summary once one is known, and the last refresh's failure.
struct JourneyState {
    std::optional<JourneySnapshot> snapshot;
    std::optional<QString> error;
    bool operator==(const JourneyState &) const = default;
};

} // namespace osvara::journey
