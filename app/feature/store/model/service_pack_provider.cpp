/*
 * Reads a provider and derives its display text. The summary asks isComingSoon first, so a
 * provider that is not out yet never shows its capabilities.
 */
#include "feature/store/model/service_pack_provider.h"

#include "feature/store/model/service_pack_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::store {

ServicePackProvider ServicePackProvider::fromJson(const JsonObject &json)
{
    ServicePackProvider p;
    p._id = json::trimmed(json.value(u"id"_s));
    p._name = json::trimmed(json.value(u"name"_s));
    p._capabilities = json::trimmedTexts(json.value(u"capabilities"_s));
    p._logoUrl = json::trimmed(json.value(u"logoUrl"_s));
    // The fallback "active" keeps a provider without a status from reading as coming soon.
    p._status = json::trimmed(json.value(u"status"_s), u"active"_s);
    return p;
}

bool ServicePackProvider::isComingSoon() const
{
    // Removing inner white space makes "Coming Soon" match; "coming_soon" does not, as the
    // underscore stays.
    static const QRegularExpression blanks(u"\\s+"_s);
    return _status.trimmed().toLower().remove(blanks) == u"comingsoon"_s;
}

QString ServicePackProvider::displayCapabilitiesSummary() const
{
    if (isComingSoon())
        return u"Coming soon"_s;
    QStringList shown;
    for (const QString &capability : _capabilities) {
        const QString pretty = prettyCapability(capability);
        // Testing the readable form drops "AUTH" and "_auth_" alike, while "auth-read" stays as
        // "Auth Read".
        if (pretty.isEmpty() || pretty.toLower() == u"auth"_s)
            continue;
        shown.append(pretty);
    }
    return shown.isEmpty() ? u"No capabilities listed"_s : shown.join(u", "_s);
}

} // namespace osvara::store
