#pragma once
// JourneyGoal: one goal of the user's journey.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::journey {

struct JourneyGoal {
    QString id;
    QString title;
    QString status; // "active", "achieved" or "archived"

    bool isActive() const { return status == u"active"; }
    // None unless "id", "title" and "status" are texts.
    static std::optional<JourneyGoal> fromJson(const QJsonObject &json);
    bool operator==(const JourneyGoal &) const = default;
};

} // namespace osvara::journey
