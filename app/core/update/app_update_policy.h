#pragma once
// AppUpdatePolicy: what the backend says about replacing the installed version.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::core {

struct AppUpdatePolicy {
    bool enabled = false;
    QString latestVersion;
    QString title = QStringLiteral("Update available");
    QString message = QStringLiteral("A newer version of the app is available.");
    std::optional<QString> storeUrl;
    bool updateAvailable = false;
    bool forceUpdateRequired = false;

    // Booleans only from JSON true; texts trimmed, absent when missing, null or blank.
    static AppUpdatePolicy fromJson(const QJsonObject &json);
    // "<latestVersion>:<forceUpdateRequired>:<enabled>", to recognise a policy already shown.
    QString signature() const;

    bool operator==(const AppUpdatePolicy &) const = default;
};

// The text reading of a JSON value: absent for missing, null or blank; numbers as decimal text.
std::optional<QString> policyText(const QJsonValue &value);

// Whether latest is newer than running, comparing dot-separated integers (non-integers count as 0).
bool shouldUpdate(const QString &running, const QString &latest);

} // namespace osvara::core
