#pragma once
// The contact support page's behaviour: the rows' values and opening a contact outside the
// application. A link the desktop does not open shows the error toast, once per press.
#include "feature/profile/controller/url_opener.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::profile {

class ContactSupportLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT FINAL)
    Q_PROPERTY(QString supportPage READ supportPage CONSTANT FINAL)
    Q_PROPERTY(QString x READ x CONSTANT FINAL)
    Q_PROPERTY(QString instagram READ instagram CONSTANT FINAL)
public:
    enum class Contact { SupportEmail, SupportPage, X, Instagram };
    Q_ENUM(Contact)

    using QObject::QObject;

    QString supportEmail() const;
    QString supportPage() const;
    QString x() const;
    QString instagram() const;

    // Opens the contact; false (after the toast) when the desktop did not.
    Q_INVOKABLE bool open(osvara::profile::ContactSupportLogic::Contact contact);

    // The opener every contact page uses (the desktop's unless replaced, in tests).
    static void provideOpener(std::shared_ptr<UrlOpener> opener);
    static UrlOpener &opener();
};

} // namespace osvara::profile
