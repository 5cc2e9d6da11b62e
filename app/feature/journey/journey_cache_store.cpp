/*
 * Keeps one user's journey summary as JSON text, reaching storage only through the four injected
 * functions. Writing wraps the raw summary in an entry with its time; reading unwraps the entry
 * and parses it. A blank user id or an unset function turns an operation into a no-op, so callers
 * need no checks of their own.
 */
#include "feature/journey/journey_cache_store.h"

#include "core/storage/qent_storage.h"
#include "feature/journey/journey_keys.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::journey {

JourneyCacheStore::Storage JourneyCacheStore::Storage::app()
{
    Storage s;
    s.read = [](const QString &key) { return core::QentStorage::instance().readIfOpen(key); };
    // Writing is best effort: closed storage or a storage exception leaves the caller unaffected.
    s.write = [](const QString &key, const QJsonObject &value) {
        auto &storage = core::QentStorage::instance();
        if (!storage.isInitialized())
            return;
        try {
            storage.storeJson(key, value);
        } catch (const core::QentStorageException &) {
            // The next successful refresh writes again.
        }
    };
    s.remove = [](const QString &key) {
        auto &storage = core::QentStorage::instance();
        if (!storage.isInitialized())
            return;
        try {
            storage.deleteKey(key, true);
        } catch (const core::QentStorageException &) {
        }
    };
    s.now = [] { return QDateTime::currentDateTimeUtc(); };
    return s;
}

// The key is built from the member, not the parameter, so _userId must stay declared before _key.
JourneyCacheStore::JourneyCacheStore(QString userId, Storage storage)
    : _userId(userId.trimmed()), _key(keys::cachePrefix.toString() + u':' + _userId),
      _storage(std::move(storage))
{}

std::optional<JourneySnapshot> JourneyCacheStore::read() const
{
    if (_userId.isEmpty() || !_storage.read)
        return std::nullopt;
    const std::optional<QString> text = _storage.read(_key);
    if (core::isEmpty(text))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // An entry without an object under "payload" is parsed as the summary itself, so a bare
    // summary is readable too.
    const QJsonValue payload = o.value(u"payload"_s);
    return JourneySnapshot::fromJson(payload.isObject() ? payload.toObject() : o);
}

void JourneyCacheStore::write(const QJsonObject &summary) const
{
    if (_userId.isEmpty() || !_storage.write)
        return;
    // Without an injected clock the system time is used.
    const QDateTime at = _storage.now ? _storage.now() : QDateTime::currentDateTimeUtc();
    QJsonObject entry;
    entry.insert(u"cachedAt"_s, at.toUTC().toString(Qt::ISODateWithMs));
    entry.insert(u"payload"_s, summary);
    _storage.write(_key, entry);
}

void JourneyCacheStore::clear() const
{
    if (_userId.isEmpty() || !_storage.remove)
        return;
    _storage.remove(_key);
}

} // namespace osvara::journey
