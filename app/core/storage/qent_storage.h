#pragma once
// Key-value storage of texts on SQLite (WAL), in the application-data directory. Every operation
// but initializeDataBase throws QentStorageException before the store is open. Writes are
// transactional, so a crash or kill never leaves a half-written store.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace osvara::core {

class QentStorageException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QentStorage {
public:
    static QentStorage &instance();

    // Key prefixes that deleteAll keeps: settings that survive a logout.
    static const QStringList &preservedPrefixes();

    // Opens (or creates) the store at the path; empty path: the application-data directory.
    // A store that cannot be read is moved aside (never deleted) and a new one is created; the
    // returned text then says where the old one went. Fails only when no store can be opened.
    Expected<std::optional<QString>, QString> initializeDataBase(const QString &path = {});
    bool isInitialized() const { return _open; }
    // Closes the store (tests and shutdown).
    void close();

    void store(const QString &key, const QString &value, bool cache = false);
    // Stores the JSON text of the value; with cache the value itself goes to the memory cache.
    void storeJson(const QString &key, const QJsonValue &value, bool cache = false);
    std::optional<QString> read(const QString &key) const;
    // For values whose loss costs only a fetch or a default: nothing when the store is closed or
    // fails (a failure is logged with its key), and a write that cannot be made is dropped.
    std::optional<QString> readIfOpen(const QString &key) const;
    void storeIfOpen(const QString &key, const QString &value);
    // The decoded JSON of the stored text (through decodeJson), absent when nothing is stored;
    // a text that is not JSON gives the decoder's error.
    Future<Expected<std::optional<QJsonValue>, QString>> readJson(const QString &key) const;
    void deleteKey(const QString &key, bool deleteFromCache = false);
    // Clears the memory cache and removes every key but those under a preserved prefix.
    void deleteAll();
    QStringList keys() const;

    QString path() const { return _path; }

private:
    QentStorage() = default;
    void ensureOpen() const;
    QString _connectionName = QStringLiteral("osvara-kv");
    QString _path;
    bool _open = false;
};

// Blank check of storage and reply texts: absent or only blanks.
bool isEmpty(const std::optional<QString> &text);

} // namespace osvara::core
