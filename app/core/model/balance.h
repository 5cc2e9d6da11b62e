#pragma once
// The user's credit balance as the backend describes it.
#include "core/async/expected.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::core {

struct Balance {
    std::optional<QString> id;
    std::optional<QString> userId;
    double available = 0;
    double locked = 0;
    std::optional<QString> currency;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<qint64> documentVersion; // "__v"

    // Fails when a text field holds another kind, a date is not a text or "__v" is not an integer.
    [[nodiscard]] static Expected<Balance, QString> fromJson(const QJsonObject &json);
    // Every key present, absent values as null; "available" and "locked" as numbers.
    QJsonObject toJson() const;

    bool operator==(const Balance &) const = default;
};

} // namespace osvara::core
