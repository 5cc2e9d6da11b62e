#pragma once
// The one path helper of the store's REST client: "/saas-store" followed by segments, every one of
// them percent-encoded, so that an id holding "/", "?" or "#" (from the server or a link) stays in
// its segment and cannot reach another endpoint.
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::store {

// None when a segment is blank (it names nothing), or "." or "..", which servers resolve as path
// steps even when escaped.
std::optional<QString> storePath(const QStringList &segments);

} // namespace osvara::store
