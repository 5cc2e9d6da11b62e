#pragma once
// ProfileCreditBalance: the credit-balance reply, read leniently: numbers or texts of numbers,
// with or without the "data" wrapper; anything unreadable counts as 0.
#include <QJsonObject>
#include <QJsonValue>

namespace osvara::profile {

struct ProfileCreditBalance {
    qint64 balanceCredits = 0;
    qint64 reservedCredits = 0;
    qint64 availableCredits = 0;

    // "data" when it is an object, else the payload itself.
    static ProfileCreditBalance fromPayload(const QJsonObject &payload);
    // "availableCredits" when the key is present (whatever its value), else the balance less the
    // reserved credits when that is positive, else 0.
    static ProfileCreditBalance fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // A number truncated; a text parsed as an integer; anything else (a missing value too) 0.
    static qint64 toInt(const QJsonValue &value);

    bool operator==(const ProfileCreditBalance &) const = default;
};

} // namespace osvara::profile
