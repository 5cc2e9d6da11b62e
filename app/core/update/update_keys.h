#pragma once
// Wire strings of the update policy and the host's update channel.
#include <QString>

namespace osvara::core::update_keys {

inline const QString policyPath = QStringLiteral("/app-update/policy");
inline const QString currentVersionParam = QStringLiteral("currentVersion");
inline const QString platformParam = QStringLiteral("platform");
inline const QString platformValue = QStringLiteral("macos");
inline const QString checkForUpdatesMethod = QStringLiteral("checkForUpdates");

} // namespace osvara::core::update_keys
