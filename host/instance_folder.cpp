/*
 * Settles on one directory for the instance socket and lock. The runtime folder is tested first
 * and taken as it stands; if it fails, the reason becomes a notice and a run folder under the
 * cache is made and put through the same test. The caller gets either a path or an error, and
 * notices can come with both.
 */
#include "host/instance_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace osvara::host {

QString InstanceFolder::refusal(const QString &dir)
{
    struct stat info {};
    // lstat looks at a symbolic link itself, so a link fails the folder test below even when it
    // leads to a proper folder.
    if (::lstat(QFile::encodeName(dir).constData(), &info) != 0)
        return u"%1 cannot be read (%2)"_s.arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return u"%1 is not a folder"_s.arg(dir);
    if (info.st_uid != ::geteuid())
        return u"%1 belongs to another user"_s.arg(dir);
    // One group or other bit is enough: mode 0750 & 077 leaves 050 and is refused, while 0700
    // leaves 0 and passes.
    if ((info.st_mode & 077) != 0)
        return u"%1 is open to other users (mode %2)"_s.arg(dir, QString::number(info.st_mode & 0777, 8));
    return {};
}

InstanceFolder InstanceFolder::choose(const QString &runtimeDir, const QString &cacheDir)
{
    InstanceFolder folder;
    if (runtimeDir.isEmpty()) {
        folder.notices << u"XDG_RUNTIME_DIR is not set; using a private folder under the cache"_s;
    } else if (!QDir::isAbsolutePath(runtimeDir)) {
        folder.notices
            << u"XDG_RUNTIME_DIR is not an absolute path; using a private folder under the cache"_s;
    } else if (const QString why = refusal(runtimeDir); !why.isEmpty()) {
        folder.notices << u"The runtime folder is not used: "_s + why;
    } else {
        folder.path = QDir::cleanPath(runtimeDir);
        return folder;
    }

    if (cacheDir.isEmpty() || !QDir::isAbsolutePath(cacheDir)) {
        folder.error = u"No private folder for the instance socket: the cache location is unknown"_s;
        return folder;
    }
    const QString dir = QDir::cleanPath(cacheDir) + u"/run"_s;
    // Only the parents are made here. The last step is left to mkdir, so that run is owner-only
    // from the moment it exists; if the parents could not be made, mkdir fails and reports it.
    QDir().mkpath(QDir::cleanPath(cacheDir));
    const QByteArray encoded = QFile::encodeName(dir);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        folder.error = u"No private folder for the instance socket: %1 cannot be made (%2)"_s.arg(
            dir, QString::fromLocal8Bit(std::strerror(errno)));
        return folder;
    }
    // A folder of this user under its own cache is made owner-only again; one of another user is refused.
    struct stat info {};
    if (::lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(encoded.constData(), 0700);
    // Reads the folder afresh, so a chmod that failed, or a file or link under this name, ends
    // here as an error.
    if (const QString why = refusal(dir); !why.isEmpty()) {
        folder.error = u"No private folder for the instance socket: "_s + why;
        return folder;
    }
    folder.path = dir;
    return folder;
}

InstanceFolder InstanceFolder::forThisUser()
{
    return choose(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                  QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

} // namespace osvara::host
