#pragma once
// The signed-in user as the backend describes it. The reader is lenient about where fields sit
// (a "profile" object or the map itself) and about some spellings; toJson writes one fixed form
// that fromJson reads back to the same record.
#include "core/async/expected.h"
#include "core/model/balance.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>

namespace osvara::core {

struct CurrentUser {
    std::optional<QString> id;
    std::optional<QString> phone;
    std::optional<QString> firstname;
    std::optional<QString> lastname;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> picture;
    std::optional<QString> authProvider;
    std::optional<QString> googleId;
    std::optional<QString> assistantName;
    std::optional<QString> assistantTone;
    std::optional<QString> timezone;
    std::optional<QString> onboardingContext;
    bool onboardingMemorySeedEnabled = true;
    bool onboardingCompleted = false;
    std::optional<QJsonObject> productEducation;
    std::optional<qint64> monthlyAppSpendUsd;
    std::optional<qint64> weeklyToolSwitchingHours;
    std::optional<qint64> estimatedMonthlySavingsUsd;
    std::optional<qint64> estimatedWeeklyHoursSaved;
    std::optional<QString> role;
    std::optional<QString> status;
    std::optional<QString> runtimeTarget;
    std::optional<QString> bvnVerificationStatus;
    std::optional<QString> phoneVerificationStatus;
    std::optional<QString> emailVerificationStatus;
    std::optional<QDateTime> verificationExpires;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<qint64> documentVersion; // "__v"
    std::optional<Balance> balance;

    // Fails (with the field's name) when a text field holds another kind, a number field a non-number,
    // a date a non-text, "__v" a non-integer, or a top-level "balance" is not an object.
    [[nodiscard]] static Expected<CurrentUser, QString> fromJson(const QJsonObject &json);
    // All 31 keys, absent values as null; the identifier under "id", dates as ISO 8601.
    QJsonObject toJson() const;

    // The trimmed name, else first and last name joined by a blank, else "Osvara User".
    QString fullName() const;

    // The first word of a name and the other words joined by one blank; nothing for a blank name.
    static std::pair<std::optional<QString>, std::optional<QString>>
    _splitName(const std::optional<QString> &name);

    bool operator==(const CurrentUser &) const = default;
};

} // namespace osvara::core
