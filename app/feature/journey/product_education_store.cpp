/*
 * Keeps one progress record per user as JSON text, reached through replaceable storage functions.
 * Callers take a key from the current user and pass it back to read or write, so a key held across
 * a change of user still names the first user's record.
 */
#include "feature/journey/product_education_store.h"

#include "core/service/qentAuth/qent_auth.h"
#include "core/storage/key_value_access.h"
#include "core/storage/qent_storage.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::journey {

ProductEducationStore::Storage ProductEducationStore::Storage::app()
{
    const core::KeyValueAccess storage = core::KeyValueAccess::app();
    // The user is looked up at each call, so key() follows sign-in and sign-out.
    return Storage{storage.read, storage.write, []() -> std::optional<QString> {
                       const auto user = session::QentAuth::curentUser();
                       return user ? user->id : std::nullopt;
                   }};
}

ProductEducationStore::ProductEducationStore(Storage storage) : _storage(std::move(storage)) {}

QString ProductEducationStore::keyFor(const std::optional<QString> &userId)
{
    const QString id = userId ? userId->trimmed() : QString();
    return u"product_education_v1:"_s + (id.isEmpty() ? u"guest"_s : id);
}

QString ProductEducationStore::key() const
{
    return keyFor(_storage.userId ? _storage.userId() : std::nullopt);
}

// Text that is not JSON parses to a null document, which fails the object test just as an array
// does; fromJson() may still refuse the object.
std::optional<ProductEducationProgress> ProductEducationStore::read(const QString &key) const
{
    if (!_storage.read)
        return std::nullopt;
    const std::optional<QString> stored = _storage.read(key);
    if (core::isEmpty(stored))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return ProductEducationProgress::fromJson(document.object());
}

void ProductEducationStore::write(const QString &key, const ProductEducationProgress &progress) const
{
    if (_storage.write)
        _storage.write(key, QString::fromUtf8(progress.toJsonText()));
}

} // namespace osvara::journey
