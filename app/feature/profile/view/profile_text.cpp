/*
 * Forwards each QML call to ProfileDisplay, which holds the rules.
 */
#include "feature/profile/view/profile_text.h"

#include "feature/profile/model/profile_display.h"

namespace osvara::profile {

QString ProfileText::avatarLetter(const QString &name) const
{
    return ProfileDisplay::avatarLetter(name);
}

QString ProfileText::credits(qint64 balance) const
{
    return ProfileDisplay::creditsText(balance);
}

QUrl ProfileText::pictureSource(const QString &address) const
{
    // A refused address comes back as empty text and becomes an empty QUrl, so the view gets no
    // source.
    const QString safe = ProfileDisplay::safePictureAddress(address);
    return safe.isEmpty() ? QUrl() : QUrl(safe);
}

} // namespace osvara::profile
