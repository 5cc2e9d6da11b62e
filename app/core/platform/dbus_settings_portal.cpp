/*
 * Reads desktop settings over D-Bus and passes their change signals on to watchers. read blocks
 * for the value when the portal is already running and leaves a portal that must first be started
 * to readLater. Callers therefore have to accept an answer before read returns as well as a later
 * one. Both ways fall back from ReadOne to Read, and values are unwrapped before they are handed
 * out.
 */
#include "core/platform/dbus_settings_portal.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>

using namespace Qt::StringLiterals;

namespace osvara::core {

namespace {

const QString service = u"org.freedesktop.portal.Desktop"_s;
const QString path = u"/org/freedesktop/portal/desktop"_s;
const QString interface = u"org.freedesktop.portal.Settings"_s;
const QString readOne = u"ReadOne"_s;
const QString readOld = u"Read"_s;

QDBusMessage readCall(const QString &method, const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call << group << key;
    return call;
}

// A portal older than ReadOne refuses the method itself.
bool unknownMethod(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage &&
           reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod);
}

// An error reply, a timeout included, and a reply without arguments both give an invalid QVariant.
QVariant valueOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return DBusSettingsPortal::unwrapped(reply.arguments().constFirst());
}

} // namespace

DBusSettingsPortal::DBusSettingsPortal(QDBusConnection bus, QObject *parent)
    : QObject(parent), _bus(std::move(bus))
{
    // The slot is found by its signature text, so a change to onSettingChanged's parameters has to
    // be repeated here.
    if (_bus.isConnected())
        _bus.connect(service, path, interface, u"SettingChanged"_s, this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

QVariant DBusSettingsPortal::unwrapped(QVariant value)
{
    // A loop, because a variant can hold another: a value wrapped twice takes two passes.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

void DBusSettingsPortal::read(const QString &group, const QString &key, QObject *context, Answer answer)
{
    QDBusConnectionInterface *names = _bus.isConnected() ? _bus.interface() : nullptr;
    if (!names) {
        answer({});
        return;
    }
    // Asked first because a call to a service that is not running could make the bus start it, and
    // the blocking call below would wait for that.
    const QDBusReply<bool> running = names->isServiceRegistered(service);
    if (running.isValid() && running.value()) {
        // Blocks the calling thread for up to readTimeoutMs. A timeout is not an unknown method,
        // so it leads to no second call and ends as an invalid value.
        QDBusMessage reply = _bus.call(readCall(readOne, group, key), QDBus::Block, readTimeoutMs);
        if (unknownMethod(reply))
            reply = _bus.call(readCall(readOld, group, key), QDBus::Block, readTimeoutMs);
        answer(valueOf(reply));
        return;
    }
    // A portal the bus starts on demand answers once it runs; the start is not waited for.
    const QDBusReply<QStringList> startable = names->activatableServiceNames();
    if (!startable.isValid() || !startable.value().contains(service)) {
        answer({});
        return;
    }
    readLater(readOne, group, key, context, std::move(answer));
}

void DBusSettingsPortal::readLater(const QString &method, const QString &group, const QString &key,
                                   QPointer<QObject> context, Answer answer)
{
    // The watcher is a child of this object, so destroying the portal drops a pending read and its
    // answer is not called.
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(readCall(method, group, key)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, group, key, context, answer = std::move(answer)](QDBusPendingCallWatcher *w) {
                // Deletion is deferred because the watcher is still emitting its signal and its
                // reply is read below.
                w->deleteLater();
                // The caller may have been destroyed while the portal was starting; its answer is
                // then dropped.
                if (!context)
                    return;
                const QDBusMessage reply = w->reply();
                // Retried only after ReadOne, so a portal that refuses Read too ends with an
                // invalid value instead of an endless exchange.
                if (method == readOne && unknownMethod(reply)) {
                    readLater(readOld, group, key, context, answer);
                    return;
                }
                answer(valueOf(reply));
            });
}

void DBusSettingsPortal::watch(QObject *context, Changed changed)
{
    // Entries are not removed when their context dies, but at the next change signal.
    _watchers.emplace_back(context, std::move(changed));
}

void DBusSettingsPortal::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    const QVariant plain = unwrapped(value.variant());
    std::erase_if(_watchers, [](const auto &w) { return w.first.isNull(); });
    // Iterates over a copy, since a callback may call watch and so reallocate the vector. A
    // watcher added that way first hears of the next change.
    const auto watchers = _watchers;
    for (const auto &[context, changed] : watchers) {
        // Checked again here because an earlier callback in this loop may have destroyed the
        // context.
        if (context)
            changed(group, key, plain);
    }
}

} // namespace osvara::core
