/*
 * Builds the contact links from four raw settings. Each setting is trimmed and checked, replaced
 * by its default when it fails, and then paired with the text to show. The e-mail and the web
 * addresses have separate checks, and the two social profiles share one path that also shortens
 * the shown text.
 */
#include "feature/profile/model/contact_links.h"

#include "feature/profile/model/contact_settings.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::profile {
namespace {

bool plausibleEmail(const QString &text)
{
    static const QRegularExpression pattern(u"^[^\\s@/?#]+@[^\\s@/?#]+\\.[^\\s@/?#]+$"_s);
    return pattern.match(text).hasMatch();
}

QUrl httpsAddress(const QString &setting, const QString &fallback)
{
    // Strict mode makes malformed text invalid instead of repairing it, which is what sends it to
    // the fallback. The fallback itself is not checked, so it must be a usable https address.
    QUrl url(setting.trimmed(), QUrl::StrictMode);
    if (url.isValid() && url.scheme().toLower() == u"https"_s && !url.host().isEmpty())
        return url;
    return QUrl(fallback);
}

ContactLink emailLink(const QString &setting)
{
    const QString trimmed = setting.trimmed();
    const QString address = plausibleEmail(trimmed) ? trimmed : ContactLinks::defaultEmail;
    QUrl url;
    url.setScheme(u"mailto"_s);
    url.setPath(address);
    return {url, address};
}

// The address without its scheme: "x.com/osvaraapp".
ContactLink profileLink(const QString &setting, const QString &fallback)
{
    const QUrl url = httpsAddress(setting, fallback);
    // Removing the scheme leaves "//x.com/osvaraapp"; the two leading slashes are then cut as
    // well.
    QString shown = url.toString(QUrl::RemoveScheme);
    if (shown.startsWith(u"//"_s))
        shown.remove(0, 2);
    return {url, shown};
}

} // namespace

const QString ContactLinks::defaultEmail = u"support@osvara.app"_s;
const QString ContactLinks::defaultSupportPage = u"https://osvara.app/support"_s;
const QString ContactLinks::defaultX = u"https://x.com/osvaraapp"_s;
const QString ContactLinks::defaultInstagram = u"https://www.instagram.com/osvaraapp"_s;

ContactLinks ContactLinks::fromSettings(const QString &email, const QString &supportPage, const QString &x,
                                        const QString &instagram)
{
    ContactLinks links;
    links.supportEmail = emailLink(email);
    const QUrl page = httpsAddress(supportPage, defaultSupportPage);
    // Unlike the social profiles, this row shows the whole address with its scheme.
    links.supportPage = {page, page.toString()};
    links.x = profileLink(x, defaultX);
    links.instagram = profileLink(instagram, defaultInstagram);
    return links;
}

const ContactLinks &ContactLinks::shared()
{
    static const ContactLinks links = fromSettings(
        QStringLiteral(OSVARA_BUILD_SUPPORT_EMAIL), QStringLiteral(OSVARA_BUILD_SUPPORT_PAGE_URL),
        QStringLiteral(OSVARA_BUILD_X_PROFILE_URL), QStringLiteral(OSVARA_BUILD_INSTAGRAM_PROFILE_URL));
    return links;
}

} // namespace osvara::profile
