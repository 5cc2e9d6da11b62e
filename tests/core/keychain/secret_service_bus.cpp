/*
 * Drives the Secret Service by blocking calls on the session bus, with the login collection's
 * fixed path as the only keyring touched. Locking is one call; unlocking first opens a session,
 * then wraps the password in a secret struct tied to that session and passes it on. Both end by
 * reading the collection's Locked property back, so success means the keyring is in the state
 * asked for, not just that the bus answered. Nothing is kept between calls.
 */
#include "secret_service_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.secrets"_s;
const QString kServicePath = u"/org/freedesktop/secrets"_s;
const QString kLoginPath = u"/org/freedesktop/secrets/collection/login"_s;

// The Secret Service's secret struct (oayays): session, parameters, value, content type.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

Q_DECLARE_METATYPE(Secret)

namespace {

// The fields go out in the order of the struct signature; the reader below must take them in the
// same order, or the bus type no longer matches.
QDBusArgument &operator<<(QDBusArgument &argument, const Secret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Secret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// Turns an error reply into "name: message" text. A null error pointer drops the text, and a good
// reply leaves the string as it was.
bool failed(const QDBusMessage &reply, QString *error)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    if (error)
        *error = reply.errorName() + u": "_s + reply.errorMessage();
    return true;
}

} // namespace

namespace osvara::test {

QString SecretServiceBus::skipReason()
{
    if (qEnvironmentVariableIsEmpty("OSVARA_TEST_SECRET_SERVICE"))
        return u"No private Secret Service: scripts/test runs this suite inside one "
               u"(scripts/lib/secret_service.sh ctest --preset ci -L keychain)"_s;
    if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService))
        return u"The private session bus has no Secret Service"_s;
    return {};
}

bool SecretServiceBus::lockLogin(QString *error)
{
    QDBusInterface service(kService, kServicePath, u"org.freedesktop.Secret.Service"_s,
                           QDBusConnection::sessionBus());
    const QDBusMessage reply =
        service.call(u"Lock"_s, QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kLoginPath)}));
    // An error-free reply is not proof, as Lock may answer with a prompt still to be completed;
    // the property decides.
    return !failed(reply, error) && loginLocked();
}

bool SecretServiceBus::unlockLogin(QString *error)
{
    // Must come before the Secret is sent: Qt D-Bus marshals a custom type only once it is
    // registered.
    qDBusRegisterMetaType<Secret>();
    QDBusInterface service(kService, kServicePath, u"org.freedesktop.Secret.Service"_s,
                           QDBusConnection::sessionBus());
    const QDBusMessage opened =
        service.call(u"OpenSession"_s, u"plain"_s, QVariant::fromValue(QDBusVariant(QString())));
    if (failed(opened, error))
        return false;
    // OpenSession answers two values, the algorithm's output and the session path, so the path is
    // at index 1.
    const auto session = opened.arguments().value(1).value<QDBusObjectPath>();
    // gnome-keyring's own interface, the one way to unlock without a prompt.
    QDBusInterface internal(kService, kServicePath,
                            u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s,
                            QDBusConnection::sessionBus());
    const Secret password{session, {}, qgetenv("OSVARA_TEST_KEYRING_PASSWORD"), u"text/plain"_s};
    const QDBusMessage unlocked =
        internal.call(u"UnlockWithMasterPassword"_s, QVariant::fromValue(QDBusObjectPath(kLoginPath)),
                      QVariant::fromValue(password));
    if (failed(unlocked, error))
        return false;
    return !loginLocked();
}

bool SecretServiceBus::loginLocked()
{
    QDBusInterface collection(kService, kLoginPath, u"org.freedesktop.Secret.Collection"_s,
                              QDBusConnection::sessionBus());
    return collection.property("Locked").toBool();
}

} // namespace osvara::test
