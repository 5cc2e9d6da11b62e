#pragma once
// The official support contacts: the support e-mail as a "mailto" link, the support web page and
// the two social profiles, each with the text its row shows. Values come from the build settings;
// an empty or unusable setting falls back to the default.
#include <QString>
#include <QUrl>

namespace osvara::profile {

struct ContactLink {
    QUrl url;
    QString value; // what the row shows
    bool operator==(const ContactLink &) const = default;
};

struct ContactLinks {
    ContactLink supportEmail;
    ContactLink supportPage;
    ContactLink x;
    ContactLink instagram;

    // The links of the build settings, made once and shared.
    static const ContactLinks &shared();
    static ContactLinks fromSettings(const QString &email, const QString &supportPage, const QString &x,
                                     const QString &instagram);

    static const QString defaultEmail;
    static const QString defaultSupportPage;
    static const QString defaultX;
    static const QString defaultInstagram;
};

} // namespace osvara::profile
