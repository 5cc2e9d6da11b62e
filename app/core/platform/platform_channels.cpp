/*
 * Finds the handler installed for a channel and returns that handler's own future.
 */
#include "core/platform/platform_channels.h"

namespace osvara::core {

void PlatformChannels::setHandler(const QString &channel, Handler handler)
{
    // QHash's emplace replaces the value of a key it already holds, so the last handler set for a
    // channel wins.
    _handlers.emplace(channel, std::move(handler));
}

Future<MethodResult> PlatformChannels::invokeMethod(const QString &channel, const QString &method,
                                                    const QVariant &arguments)
{
    auto it = _handlers.constFind(channel);
    if (it == _handlers.constEnd())
        return Future<MethodResult>::ready(MethodResult::notImplemented());
    return (*it)(MethodCall{method, arguments});
}

} // namespace osvara::core
