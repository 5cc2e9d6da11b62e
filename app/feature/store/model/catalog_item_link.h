#pragma once
// CatalogItemLink: a link to one store item: "osvara://catalog/<kind>/<id>" or the same path on the
// service's web host over https, where the kind is "skills" or "ai-tools" and the id 1 to 128
// letters, digits, ".", "_" or "-". The query and fragment are ignored; anything else is no link.
#include <QString>
#include <QUrl>
#include <optional>

namespace osvara::store {

class CatalogItemLink {
public:
    static inline const QString skills = QStringLiteral("skills");
    static inline const QString aiTools = QStringLiteral("ai-tools");

    // An https link counts only on webHost (none: https links are refused).
    static std::optional<CatalogItemLink> fromUri(const QUrl &uri, const QString &webHost);

    const QString &kind() const { return _kind; }
    const QString &id() const { return _id; }
    // "/" kind "/" id: how a waiting link is stored.
    QString path() const { return u'/' + _kind + u'/' + _id; }

private:
    CatalogItemLink(QString kind, QString id) : _kind(std::move(kind)), _id(std::move(id)) {}
    QString _kind;
    QString _id;
};

} // namespace osvara::store
