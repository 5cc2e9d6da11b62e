/*
 * Applies the display rules for a user's name, e-mail and picture and for a credit balance. The
 * functions keep no state and test each optional before reading it, so a missing user leads to a
 * fallback text or an empty string.
 */
#include "feature/profile/model/profile_display.h"

#include <QTextBoundaryFinder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::profile {
namespace {

const QString fallbackName = u"Osvara User"_s;

} // namespace

QString ProfileDisplay::displayName(const std::optional<core::CurrentUser> &user)
{
    if (!user)
        return fallbackName;
    const QString name = user->fullName().trimmed();
    return name.isEmpty() ? fallbackName : name;
}

QString ProfileDisplay::emailText(const std::optional<core::CurrentUser> &user)
{
    if (!user || !user->email)
        return u"No email"_s;
    return user->email->trimmed();
}

QString ProfileDisplay::trimmedEmail(const std::optional<core::CurrentUser> &user)
{
    return user && user->email ? user->email->trimmed() : QString();
}

QString ProfileDisplay::pictureAddress(const std::optional<core::CurrentUser> &user)
{
    return user && user->picture ? safePictureAddress(*user->picture) : QString();
}

QString ProfileDisplay::safePictureAddress(const QString &address)
{
    QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return {};
    return trimmed;
}

QString ProfileDisplay::avatarLetter(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"O"_s;
    // Cutting at a grapheme boundary keeps an emoji or a letter with a combining accent whole,
    // where taking one QChar could split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}

QString ProfileDisplay::creditsText(qint64 balance, const QLocale &locale)
{
    // -5 shows as "0"; 1234567 shows as "1,234,567" in a US English locale.
    return locale.toString(balance < 0 ? qint64(0) : balance);
}

} // namespace osvara::profile
