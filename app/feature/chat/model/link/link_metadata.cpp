/*
 * Reads link metadata from the backend's JSON and brings web links into one canonical form. Two
 * spellings of the same link then give equal text, which lets other code use that text as a key.
 */
#include "feature/chat/model/link/link_metadata.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

QString trimmedText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    // 17 significant digits are enough to tell any two doubles apart.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

LinkMetadata LinkMetadata::fromJson(const QJsonObject &json, const QString &baseUrl)
{
    LinkMetadata m;
    m.url = trimmedText(json.value(u"url"_s));
    m.title = trimmedText(json.value(u"title"_s));
    const QString icon = trimmedText(json.value(u"iconUrl"_s));
    if (!icon.isEmpty()) {
        const QUrl iconUrl(icon, QUrl::TolerantMode);
        // Against a base path of "/api/", the icon "icons/a.png" becomes "/api/icons/a.png", while
        // "/a.png" starts again at the host's root.
        m.iconUrl = iconUrl.isRelative()
                        ? QUrl(baseUrl, QUrl::TolerantMode).resolved(iconUrl).toString(QUrl::FullyEncoded)
                        : iconUrl.toString(QUrl::FullyEncoded);
    }
    return m;
}

std::optional<QString> normalizeLinkUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http"_s && scheme != u"https"_s) || !url.userInfo().isEmpty())
        return std::nullopt;
    // Built up from nothing, so whatever is not copied, such as the fragment, is left behind.
    QUrl out;
    out.setScheme(scheme);
    out.setHost(url.host().toLower());
    const int port = url.port();
    const int defaultPort = scheme == u"http"_s ? 80 : 443;
    // QUrl reports -1 when no port is given. Port 80 is dropped for http but kept for https, where
    // the default is 443.
    if (port >= 0 && port != defaultPort)
        out.setPort(port);
    const QString path = url.path(QUrl::FullyEncoded);
    out.setPath(path.isEmpty() ? u"/"_s : path, QUrl::TolerantMode);
    if (url.hasQuery())
        out.setQuery(url.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return out.toString(QUrl::FullyEncoded);
}

} // namespace osvara::chat
