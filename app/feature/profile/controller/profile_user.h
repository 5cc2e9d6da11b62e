#pragma once
// ProfileUser: a signed-in user (or none) as the profile views show it, with the display rules
// applied in C++: the display name, the e-mail texts, and a picture address only when it is http(s).
#include "core/model/current_user.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::profile {

struct ProfileUser {
    Q_GADGET
    QML_VALUE_TYPE(profileUser)
    QML_UNCREATABLE("Built in C++")
    Q_PROPERTY(bool present READ present FINAL)
    Q_PROPERTY(QString id READ id FINAL)
    Q_PROPERTY(QString displayName READ displayName FINAL)
    Q_PROPERTY(QString emailText READ emailText FINAL)
    Q_PROPERTY(QString email READ email FINAL)
    Q_PROPERTY(QString pictureUrl READ pictureUrl FINAL)
public:
    std::optional<core::CurrentUser> user;

    bool present() const { return user.has_value(); }
    // The trimmed id, empty without a user or an id.
    QString id() const;
    // "Osvara User" without a user or a name.
    QString displayName() const;
    // "No email" without a user or an e-mail.
    QString emailText() const;
    // The trimmed e-mail; empty without one.
    QString email() const;
    // The trimmed picture address when it is http(s); else empty.
    QString pictureUrl() const;

    bool operator==(const ProfileUser &) const = default;
};

} // namespace osvara::profile
