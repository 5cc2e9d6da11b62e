#pragma once
// Named channels between App and the host: a call names a channel and a method, carries
// arguments, and is answered with a value, an error or "not implemented".
#include "core/async/future.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace osvara::core {

struct MethodCall {
    QString method;
    QVariant arguments;
};

struct MethodResult {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodResult success(QVariant v) { return {Kind::success, std::move(v), {}, {}}; }
    static MethodResult notImplemented() { return {}; }
    static MethodResult error(QString code, QString message)
    {
        return {Kind::error, {}, std::move(code), std::move(message)};
    }
};

// The in-process bridge: the host installs handlers, App invokes methods.
class PlatformChannels {
public:
    using Handler = std::function<Future<MethodResult>(const MethodCall &)>;

    void setHandler(const QString &channel, Handler handler);
    bool hasHandler(const QString &channel) const { return _handlers.contains(channel); }
    // A channel without a handler answers "not implemented".
    Future<MethodResult> invokeMethod(const QString &channel, const QString &method,
                                      const QVariant &arguments = {});

private:
    QHash<QString, Handler> _handlers;
};

inline const QString kUpdatesChannel = QStringLiteral("osvara/macos/updates");

} // namespace osvara::core
