/*
 * Builds request paths from ids, encoding each one before it is joined to the prefix.
 */
#include "core/network/path_segment.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::core {

std::optional<QString> encodePathSegment(const QString &id)
{
    if (id.isEmpty() || id == u"."_s || id == u".."_s)
        return std::nullopt;
    // Everything but the unreserved characters is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<QString> joinPath(const QString &prefix, const QStringList &segments)
{
    QString path = prefix;
    for (const QString &segment : segments) {
        // One refused id gives up the whole path; leaving it out would move the later segments up
        // and address something else.
        const auto encoded = encodePathSegment(segment);
        if (!encoded)
            return std::nullopt;
        // This slash is the only separator added: "/users" and "a/b" give "/users/a%2Fb".
        path += u'/' + *encoded;
    }
    return path;
}

} // namespace osvara::core
