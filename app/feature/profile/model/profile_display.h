#pragma once
// How the profile screens show a user and a balance: the display name, the e-mail text, the
// picture address they may load, the avatar letter and the grouped balance.
#include "core/model/current_user.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace osvara::profile {

class ProfileDisplay {
public:
    ProfileDisplay() = delete;

    // The user's full name trimmed; "Osvara User" without a user or a name.
    static QString displayName(const std::optional<core::CurrentUser> &user);
    // The e-mail trimmed; "No email" without a user or an e-mail (an empty one stays empty).
    static QString emailText(const std::optional<core::CurrentUser> &user);
    // The e-mail trimmed, empty without one.
    static QString trimmedEmail(const std::optional<core::CurrentUser> &user);
    // The picture address trimmed, when it is an http(s) address with a host; else empty.
    static QString pictureAddress(const std::optional<core::CurrentUser> &user);
    static QString safePictureAddress(const QString &address);
    // The first user-perceived character of the trimmed name in upper case; "O" for an empty name.
    static QString avatarLetter(const QString &name);
    // The balance in the locale's digit grouping; below 0 it reads 0.
    static QString creditsText(qint64 balance, const QLocale &locale = QLocale());
};

} // namespace osvara::profile
