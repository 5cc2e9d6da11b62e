/*
 * Keeps values by key in one hash behind a single shared instance, which is created on first use.
 */
#include "core/storage/qent_memory_cache.h"

#include "core/config/env.h"

namespace osvara::core {

QentMemoryCache &QentMemoryCache::instance()
{
    static QentMemoryCache cache;
    return cache;
}

QVariant QentMemoryCache::set(const QString &key, const QVariant &value)
{
    _values.insert(key, value);
    return value;
}

std::optional<QVariant> QentMemoryCache::read(const QString &key) const
{
    auto it = _values.constFind(key);
    // A missing key gives nullopt, while a key stored with an invalid QVariant still gives a
    // present value, so callers can tell the two apart.
    if (it == _values.constEnd())
        return std::nullopt;
    return *it;
}

void QentMemoryCache::remove(const QString &key)
{
    _values.remove(key);
}

void QentMemoryCache::deleteAll()
{
    _values.clear();
}

std::optional<QVariant> QentMemoryCache::currentUser() const
{
    return read(Env::currentUser());
}

} // namespace osvara::core
