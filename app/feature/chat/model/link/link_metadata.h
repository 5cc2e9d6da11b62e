#pragma once
// LinkMetadata: the title and icon the backend found for a web link, and the one canonical form
// of a web link that keys them.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::chat {

struct LinkMetadata {
    QString url;                    // the link as the backend names it
    QString title;                  // possibly empty
    std::optional<QString> iconUrl; // absolute; a relative icon is resolved against the backend

    // Texts trimmed, absent ones empty; an empty icon gives none.
    static LinkMetadata fromJson(const QJsonObject &json, const QString &baseUrl);

    bool operator==(const LinkMetadata &) const = default;
};

// Lower-case scheme and host, no default port, no fragment, "/" for an empty path, the query
// kept. None unless the text parses as an http or https address with a host and no user info.
std::optional<QString> normalizeLinkUrl(const QString &text);

} // namespace osvara::chat
