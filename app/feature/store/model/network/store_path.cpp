/*
 * Appends the checked and encoded segments to the store's base path, stopping at the first
 * unusable one; an empty list gives the base path alone.
 */
#include "feature/store/model/network/store_path.h"

#include "core/network/path_segment.h"
#include "feature/store/model/store_keys.h"

namespace osvara::store {

std::optional<QString> storePath(const QStringList &segments)
{
    QString path = keys::saasStore;
    for (const QString &segment : segments) {
        if (segment.trimmed().isEmpty())
            return std::nullopt;
        // Trimming serves the blank test only; the segment is passed on as given.
        const auto encoded = core::encodePathSegment(segment);
        if (!encoded)
            return std::nullopt;
        path += QLatin1Char('/') + *encoded;
    }
    return path;
}

} // namespace osvara::store
