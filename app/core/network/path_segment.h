#pragma once
// Ids from outside (route arguments, notifications, links, server replies) go into the request
// paths of every REST client as one segment.
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::core {

// The id percent-encoded as one path segment ("/", "?", "#", "%" and the like escaped), so that
// it cannot reach another endpoint. Empty, "." and ".." give none: servers resolve those as
// path steps even when escaped, so no encoding keeps them in place.
std::optional<QString> encodePathSegment(const QString &id);

// Joins a fixed prefix and encoded segments: "/conversations" + {"id", "history"}. Every segment
// is encoded; none when any of them is refused by encodePathSegment.
std::optional<QString> joinPath(const QString &prefix, const QStringList &segments);

} // namespace osvara::core
