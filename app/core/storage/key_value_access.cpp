#include "core/storage/key_value_access.h"

#include "core/storage/qent_storage.h"

namespace osvara::core {

KeyValueAccess KeyValueAccess::app()
{
    return KeyValueAccess{
        [](const QString &key) { return QentStorage::instance().readIfOpen(key); },
        [](const QString &key, const QString &value) { QentStorage::instance().storeIfOpen(key, value); }};
}

} // namespace osvara::core
