/*
 * Asks over D-Bus in two chained calls: the first finds the object path behind the "default"
 * alias, the second reads that object's Locked property. Each reply handler either settles the
 * shared promise or starts the next call, so the future is returned at once and the answer arrives
 * through the event loop. An error or an empty reply resolves to false.
 */
#include "core/service/qentAuth/secret_service_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

const QString kService = u"org.freedesktop.secrets"_s;
// Applies to each call separately, so two in a row may take about ten seconds.
constexpr int kCallTimeoutMs = 5000;

// Sends a call on the session bus and hands its reply over once it has come.
void callThen(const QDBusMessage &message, std::function<void(const QDBusMessage &)> then)
{
    const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message, kCallTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher *finished) {
                         // The watcher has no parent and must be freed here, with deleteLater
                         // because it is still emitting finished.
                         finished->deleteLater();
                         then(finished->reply());
                     });
}

} // namespace

core::Future<bool> secretServiceDefaultCollectionLocked()
{
    core::Promise<bool> locked;
    QDBusMessage alias = QDBusMessage::createMethodCall(kService, u"/org/freedesktop/secrets"_s,
                                                        u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s);
    alias << u"default"_s;
    // Capturing the promise by value keeps it usable after this function has returned.
    callThen(alias, [locked](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return locked.resolve(false);
        const QString collection = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        if (collection.isEmpty() || collection == u"/"_s)
            return locked.resolve(false);
        QDBusMessage property = QDBusMessage::createMethodCall(
            kService, collection, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        property << u"org.freedesktop.Secret.Collection"_s << u"Locked"_s;
        callThen(property, [locked](const QDBusMessage &answer) {
            // Get wraps the property in a D-Bus variant, hence the second unwrapping. A time-out
            // arrives as an error message and fails the first test.
            const bool isLocked = answer.type() == QDBusMessage::ReplyMessage &&
                                  !answer.arguments().isEmpty() &&
                                  answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
            locked.resolve(isLocked);
        });
    });
    return locked.future();
}

} // namespace osvara::session
