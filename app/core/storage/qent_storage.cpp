/*
 * Keeps texts by key in one SQLite table, over a named Qt connection that the methods look up
 * again by name. initializeDataBase has to come first: it prepares the file and its folder, opens
 * and checks the database, and puts a fresh one in place of one that fails. From then on the _open
 * flag gates access: the plain calls throw while it is unset, and the IfOpen pair does nothing.
 * JSON values are saved as text and decoded on reading, and a caller can have the memory cache
 * updated along with the table.
 */
#include "core/storage/qent_storage.h"

#include "core/logging/qent_logger.h"
#include "core/storage/json_decode.h"
#include "core/storage/qent_memory_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

const QentLogger &log()
{
    static const QentLogger logger = QentLogger::load(u"QentStorage"_s);
    return logger;
}

QString encode(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A scalar is encoded inside an array, whose brackets are then cut off: 3 becomes [3] and then
    // 3.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

bool openAndCheck(const QString &connection, const QString &path, QString *why)
{
    // The handle and the query are locals, so both are gone by the time the caller removes the
    // connection after a failure. The false argument fetches a known connection without opening
    // it.
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? QSqlDatabase::database(connection, false)
                          : QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        *why = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // SQLite opens a file lazily, so a file that is no database tends to fail here and not in
    // open. A sound one gives a single row that reads "ok".
    if (!q.exec(u"PRAGMA quick_check"_s) || !q.next() || q.value(0).toString() != u"ok"_s) {
        *why = q.lastError().isValid() ? q.lastError().text() : u"integrity check failed"_s;
        db.close();
        return false;
    }
    // WAL mode is remembered in the file, but synchronous and busy_timeout belong to the
    // connection, so the list runs at each open. The timeout makes a locked database wait up to 3
    // seconds before it fails.
    const QStringList setup = {
        u"PRAGMA journal_mode=WAL"_s, u"PRAGMA synchronous=NORMAL"_s, u"PRAGMA busy_timeout=3000"_s,
        u"CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"_s};
    for (const QString &statement : setup) {
        if (!q.exec(statement)) {
            *why = q.lastError().text();
            db.close();
            return false;
        }
    }
    return true;
}

// Creates the file when absent; either way only its owner may read or write it.
void ownerOnly(const QString &file)
{
    QFile handle(file);
    // WriteOnly truncates, so an existing store must never reach open here; the exists check keeps
    // its contents.
    if (!handle.exists() && handle.open(QIODevice::WriteOnly))
        handle.close();
    handle.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

QentStorage &QentStorage::instance()
{
    static QentStorage storage;
    return storage;
}

const QStringList &QentStorage::preservedPrefixes()
{
    static const QStringList prefixes = {u"notifications.permission.v2."_s,
                                         u"notifications.permission.journey."_s,
                                         u"notifications.contextual_prompt_shown"_s,
                                         u"notifications.delivery.disabled."_s, u"catalog_link."_s};
    return prefixes;
}

Expected<std::optional<QString>, QString> QentStorage::initializeDataBase(const QString &path)
{
    // Ends an earlier session first, so the store can be initialized again with another path and
    // _open stays false if this attempt fails.
    close();
    QString target = path;
    constexpr auto ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (target.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, ownerOnlyFolder);
        target = QDir(dir).filePath(u"osvara-storage.sqlite"_s);
    } else {
        const QString dir = QFileInfo(target).absolutePath();
        // Permissions are set only on a folder created here; one that already exists at a caller's
        // path keeps its own.
        if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
            QFile::setPermissions(dir, ownerOnlyFolder);
    }
    // SQLite gives its journal files the store's own mode: made owner-only before the first open.
    ownerOnly(target);
    _path = target;
    QString why;
    std::optional<QString> notice;
    if (!openAndCheck(_connectionName, target, &why)) {
        // The connection is dropped before the renames, so it no longer refers to the files being
        // moved.
        QSqlDatabase::removeDatabase(_connectionName);
        // Keep the unreadable store for inspection; start a fresh one beside it.
        const QString aside =
            target + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss"_s);
        // The -wal and -shm files move along with their database; left behind, they would sit
        // beside the fresh file under the name SQLite looks for.
        QFile::rename(target, aside);
        QFile::rename(target + u"-wal"_s, aside + u"-wal"_s);
        QFile::rename(target + u"-shm"_s, aside + u"-shm"_s);
        log().error(u"Stored preferences could not be read (%1); moved aside to %2"_s.arg(why, aside));
        notice =
            u"Your saved settings could not be read and were set aside; Osvara starts with fresh settings."_s;
        if (!openAndCheck(_connectionName, target, &why)) {
            QSqlDatabase::removeDatabase(_connectionName);
            return unexpected(u"Unable to open the settings store: "_s + why);
        }
    }
    // Repeated after opening because a fresh store made after a move is created by SQLite, not by
    // ownerOnly. The two side files may be absent.
    for (const QString &file : QStringList{target, target + u"-wal"_s, target + u"-shm"_s})
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    _open = true;
    return notice;
}

void QentStorage::close()
{
    // The inner block destroys the handle before removeDatabase, which Qt requires to run with no
    // handle or query of that connection left.
    if (QSqlDatabase::contains(_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(_connectionName);
    }
    _open = false;
}

void QentStorage::ensureOpen() const
{
    if (!_open)
        throw QentStorageException("QentStorage not initialized. Call initializeDataBase() first.");
}

void QentStorage::store(const QString &key, const QString &value, bool cache)
{
    // Checked before the cache is touched, so a call on a closed store leaves no value in memory.
    ensureOpen();
    if (cache)
        QentMemoryCache::instance().set(key, value);
    QSqlQuery q(QSqlDatabase::database(_connectionName, false));
    // The upsert updates the row in place and keeps its rowid, so overwriting a key does not
    // change its position in keys().
    q.prepare(
        u"INSERT INTO kv(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"_s);
    q.addBindValue(key);
    q.addBindValue(value);
    if (!q.exec())
        log().error(u"store failed for a key: "_s + q.lastError().text());
}

void QentStorage::storeJson(const QString &key, const QJsonValue &value, bool cache)
{
    ensureOpen();
    if (cache)
        QentMemoryCache::instance().set(key, QVariant::fromValue(value));
    // Passes false because the cache already holds the QJsonValue; true would overwrite it with
    // the encoded text.
    store(key, encode(value), false);
}

std::optional<QString> QentStorage::readIfOpen(const QString &key) const
{
    if (!_open)
        return std::nullopt;
    try {
        return read(key);
    } catch (const QentStorageException &) {
        log().warning(u"could not read "_s + key);
        return std::nullopt;
    }
}

void QentStorage::storeIfOpen(const QString &key, const QString &value)
{
    if (!_open)
        return;
    try {
        store(key, value);
    } catch (const QentStorageException &) {
        log().warning(u"could not write "_s + key);
    }
}

std::optional<QString> QentStorage::read(const QString &key) const
{
    ensureOpen();
    QSqlQuery q(QSqlDatabase::database(_connectionName, false));
    q.prepare(u"SELECT value FROM kv WHERE key = ?"_s);
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

Future<Expected<std::optional<QJsonValue>, QString>> QentStorage::readJson(const QString &key) const
{
    using Result = Expected<std::optional<QJsonValue>, QString>;
    // On a closed store this throws straight to the caller, before there is a future to carry an
    // error.
    const std::optional<QString> text = read(key);
    if (!text)
        return Future<Result>::ready(std::optional<QJsonValue>{});
    return decodeJson(*text).then(nullptr, [](const Expected<QJsonValue, QString> &decoded) -> Result {
        if (!decoded)
            return unexpected(decoded.error());
        return std::optional<QJsonValue>(decoded.value());
    });
}

void QentStorage::deleteKey(const QString &key, bool deleteFromCache)
{
    ensureOpen();
    if (deleteFromCache)
        QentMemoryCache::instance().remove(key);
    QSqlQuery q(QSqlDatabase::database(_connectionName, false));
    q.prepare(u"DELETE FROM kv WHERE key = ?"_s);
    q.addBindValue(key);
    if (!q.exec())
        log().error(u"delete failed: "_s + q.lastError().text());
}

void QentStorage::deleteAll()
{
    ensureOpen();
    // The cache is emptied completely, preserved keys included; those survive only in the table.
    QentMemoryCache::instance().deleteAll();
    QSqlDatabase db = QSqlDatabase::database(_connectionName, false);
    // One transaction groups the deletes, so an interruption before the commit leaves the table as
    // it was.
    db.transaction();
    // keys() returns a finished list, so no query is still stepping through the table while rows
    // are deleted. With the present prefixes "catalog_link.x" stays and "theme" goes.
    for (const QString &key : keys()) {
        bool keep = false;
        for (const QString &prefix : preservedPrefixes())
            keep = keep || key.startsWith(prefix);
        if (keep)
            continue;
        QSqlQuery q(db);
        q.prepare(u"DELETE FROM kv WHERE key = ?"_s);
        q.addBindValue(key);
        q.exec();
    }
    db.commit();
}

QStringList QentStorage::keys() const
{
    ensureOpen();
    QStringList result;
    QSqlQuery q(QSqlDatabase::database(_connectionName, false));
    // Rowid order lists keys by when they were first inserted, not by name.
    if (q.exec(u"SELECT key FROM kv ORDER BY rowid"_s))
        while (q.next())
            result << q.value(0).toString();
    return result;
}

bool isEmpty(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace osvara::core
