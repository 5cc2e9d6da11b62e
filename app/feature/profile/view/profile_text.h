#pragma once
// ProfileText: the display rules of the profile views for QML (stateless): the avatar letter,
// the grouped balance and the picture address a view may load.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::profile {

class ProfileText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The first user-perceived character of the trimmed name in upper case; "O" for none.
    Q_INVOKABLE QString avatarLetter(const QString &name) const;
    // The balance grouped by the default locale; below 0 it reads 0.
    Q_INVOKABLE QString credits(qint64 balance) const;
    // The address when it is http(s) with a host; else an empty address (nothing is loaded).
    Q_INVOKABLE QUrl pictureSource(const QString &address) const;
};

} // namespace osvara::profile
