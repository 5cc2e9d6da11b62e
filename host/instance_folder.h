#pragma once
// Where the one-instance socket and its lock live: the user's private runtime folder when it is
// usable (a folder of this user, owner-only), else a private folder under the user's cache.
#include <QString>
#include <QStringList>

namespace osvara::host {

struct InstanceFolder {
    QString path;        // empty when no private folder could be had
    QStringList notices; // why a candidate was passed over, for standard error
    QString error;       // why there is none, when path is empty

    // Checks the runtime folder (unchanged) and else makes the cache one owner-only.
    static InstanceFolder choose(const QString &runtimeDir, const QString &cacheDir);
    // From XDG_RUNTIME_DIR and the user's cache location.
    static InstanceFolder forThisUser();
    // Why the folder is not a private one of this user, or empty when it is.
    static QString refusal(const QString &dir);
};

} // namespace osvara::host
