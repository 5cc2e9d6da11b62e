#pragma once
// JourneyCacheStore: one user's last journey summary in key-value storage under
// "journey_summary_v1:" and the trimmed user id, as {"cachedAt", "payload"}. It never expires;
// a stored text that does not read as a summary is no cached copy.
#include "feature/journey/journey_snapshot.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace osvara::journey {

class JourneyCacheStore {
public:
    struct Storage {
        std::function<std::optional<QString>(const QString &key)> read;
        std::function<void(const QString &key, const QJsonObject &value)> write;
        std::function<void(const QString &key)> remove;
        std::function<QDateTime()> now;
        // The application's key-value storage, only while it is open.
        static Storage app();
    };

    JourneyCacheStore(QString userId, Storage storage);

    QString key() const { return _key; }
    std::optional<JourneySnapshot> read() const;
    void write(const QJsonObject &summary) const;
    void clear() const;

private:
    QString _userId;
    QString _key;
    Storage _storage;
};

} // namespace osvara::journey
