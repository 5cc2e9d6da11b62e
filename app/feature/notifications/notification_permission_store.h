#pragma once
// NotificationPermissionStore: the users' permission policies, cached for the process and kept in
// storage under "notifications.permission.v2." + user id. Every update, of any user, runs after
// the one before and reads its result. A user without a record starts from the older journey
// value and prompt flag (nothing is written until the next update); an unreadable record starts
// as the first offer deferred; a failed update leaves the plain policy cached when nothing was.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "feature/notifications/notification_permission_policy.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace osvara::notifications {

class NotificationPermissionStore {
public:
    using Result = core::Future<core::Expected<NotificationPermissionPolicy, QString>>;
    // Reads a key (none when absent) or fails with a message.
    using Read = std::function<core::Expected<std::optional<QString>, QString>(const QString &key)>;
    // Writes a key or fails with a message.
    using Write =
        std::function<core::Expected<core::Done, QString>(const QString &key, const QString &value)>;
    using Transform = std::function<NotificationPermissionPolicy(const NotificationPermissionPolicy &)>;

    NotificationPermissionStore(Read read, Write write);

    static QString key(const QString &userId);
    static QString journeyKey(const QString &userId);
    static QString promptShownKey();

    Result update(const QString &userId, Transform transform);
    Result load(const QString &userId);

private:
    core::Expected<NotificationPermissionPolicy, QString> apply(const QString &userId,
                                                                const Transform &transform);
    core::Expected<NotificationPermissionPolicy, QString> readStored(const QString &userId);

    Read _read;
    Write _write;
    QHash<QString, NotificationPermissionPolicy> _cache;
    core::Future<core::Done> _chain = core::Future<core::Done>::ready(core::Done{});
};

} // namespace osvara::notifications
