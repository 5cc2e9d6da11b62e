/*
 * Builds pairs of read and write functions: one pair over the application's storage, and one that
 * narrows an existing pair to a single owner by adding a suffix to the keys.
 */
#include "core/storage/key_value_access.h"

#include "core/storage/qent_storage.h"

namespace osvara::core {

KeyValueAccess KeyValueAccess::app()
{
    return KeyValueAccess{
        [](const QString &key) { return QentStorage::instance().readIfOpen(key); },
        [](const QString &key, const QString &value) { QentStorage::instance().storeIfOpen(key, value); }};
}

KeyValueAccess KeyValueAccess::ownedBy(const QString &owner) const
{
    // Trimmed before use, so " u1 " and "u1" share the record "theme:u1".
    const QString id = owner.trimmed();
    if (id.isEmpty())
        return KeyValueAccess{[](const QString &) { return std::optional<QString>(); },
                              [](const QString &, const QString &) {}};
    KeyValueAccess scoped;
    // A function that is not set stays unset in the scoped pair.
    if (read)
        scoped.read = [read = read, id](const QString &key) { return read(key + u':' + id); };
    if (write)
        scoped.write = [write = write, id](const QString &key, const QString &value) {
            write(key + u':' + id, value);
        };
    return scoped;
}

} // namespace osvara::core
