#pragma once
// The process-wide in-memory mirror of hot stored values, read before storage.
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

namespace osvara::core {

class QentMemoryCache {
public:
    static QentMemoryCache &instance();

    QVariant set(const QString &key, const QVariant &value);
    std::optional<QVariant> read(const QString &key) const;
    void remove(const QString &key);
    void deleteAll();
    // The value held under the cached-user key of the build settings.
    std::optional<QVariant> currentUser() const;

private:
    QHash<QString, QVariant> _values;
};

} // namespace osvara::core
