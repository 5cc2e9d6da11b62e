/*
 * Plays the settings portal for tests by exporting an object that looks its values up in a hash.
 * FakeSettingsPortal owns the thread, the bus connection and the object, and the object lives in
 * that thread. Tests write values from their own thread while D-Bus calls read them in the
 * object's, so a mutex guards the hash. A test fills in values with set(), calls start() to go on
 * the bus, and then uses change() to store a value and announce it. Work on the exported object is
 * handed to its thread with blocking calls.
 */
#pragma once
// A stand-in of the desktop's settings portal on a bus connection of its own, served from its own
// thread so that the client's blocking reads get their answer: ReadOne (unless it plays an older
// portal that only has Read) and SettingChanged when told to.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>

namespace osvara::test {

// QDBusContext lets a slot answer the current call with an error. It is a protected base because
// only the slots and their helper need it.
class FakeSettingsPortalObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    void set(const QString &group, const QString &key, const QVariant &value)
    {
        QMutexLocker lock(&_mutex);
        // Group and key are joined with a slash, and find() must build its lookup key the same
        // way.
        _values.insert(group + u'/' + key, value);
    }

public Q_SLOTS:
    // The older portal's read: the value wrapped in one more variant.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        const QVariant value = find(group, key);
        // find() has already sent the error reply, and Qt then ignores what the slot returns.
        if (!value.isValid())
            return {};
        // A stored false leaves as a variant holding a variant holding false, so the client has to
        // unwrap twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

protected:
    // May only be called from a slot that is serving a D-Bus call, because a missing value is
    // answered with an error to that very call. It is no slot itself and so is not exported.
    QVariant find(const QString &group, const QString &key)
    {
        QMutexLocker lock(&_mutex);
        const QVariant value = _values.value(group + u'/' + key);
        if (!value.isValid())
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
        return value;
    }

private:
    QMutex _mutex;
    QHash<QString, QVariant> _values;
};

// A current portal: ReadOne as well.
class FakeCurrentSettingsPortalObject : public FakeSettingsPortalObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public Q_SLOTS:
    // Wraps the value once, where the inherited Read wraps it twice.
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        const QVariant value = find(group, key);
        return value.isValid() ? QDBusVariant(value) : QDBusVariant();
    }
};

class FakeSettingsPortal {
public:
    explicit FakeSettingsPortal(bool current)
        : _object(current ? new FakeCurrentSettingsPortalObject : new FakeSettingsPortalObject)
    {
        // A QObject can only be moved while it has no parent, which is why the object gets none
        // and is released by hand in the destructor.
        _object->moveToThread(&_thread);
        _thread.start();
    }
    ~FakeSettingsPortal()
    {
        // Without a successful connection in start() there is nothing to take off the bus.
        if (_bus.isConnected()) {
            _bus.unregisterService(service());
            // The object is taken off the bus in its own thread, and the call blocks so that this
            // is finished before the object is released.
            QMetaObject::invokeMethod(
                _object, [this] { _bus.unregisterObject(path()); }, Qt::BlockingQueuedConnection);
        }
        QDBusConnection::disconnectFromBus(name());
        QMetaObject::invokeMethod(_object, &QObject::deleteLater);
        _thread.quit();
        // A QThread must not be destroyed while it still runs.
        _thread.wait();
    }

    static QString service() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString name() { return QStringLiteral("fake-settings-portal"); }

    bool start()
    {
        _bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name());
        if (!_bus.isConnected())
            return false;
        // The export's helper objects must live in the object's thread.
        bool registered = false;
        // Blocking keeps the reference to registered valid and makes its value ready for the
        // return below.
        QMetaObject::invokeMethod(
            _object,
            [this, &registered] {
                registered = _bus.registerObject(
                    path(), _object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
            },
            Qt::BlockingQueuedConnection);
        // The service name comes last, so a client that sees the name also finds the object. If
        // the export failed, the name is not taken at all.
        return registered && _bus.registerService(service());
    }
    void set(const QString &group, const QString &key, const QVariant &value)
    {
        _object->set(group, key, value);
    }
    // Stores the value before the signal goes out, so a client that reads again on the signal gets
    // the new one. On return the signal has been emitted, but the client may not have received it
    // yet.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        set(group, key, value);
        QMetaObject::invokeMethod(
            _object,
            [o = _object, group, key, value] { emit o->SettingChanged(group, key, QDBusVariant(value)); },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread _thread;
    // Not a smart pointer, because the object has to be deleted in the thread it lives in.
    FakeSettingsPortalObject *_object;
    QDBusConnection _bus{QString()};
};

} // namespace osvara::test
