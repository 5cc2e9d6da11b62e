/*
 * Runs the given starter when a check is asked for and answers its bool in an already completed
 * future.
 */
#include "host/update_channel.h"

using namespace Qt::StringLiterals;

namespace osvara::host {

using namespace osvara::core;

void UpdateChannel::install(PlatformChannels &channels, CheckStarter starter)
{
    channels.setHandler(kUpdatesChannel, [starter](const MethodCall &call) {
        if (call.method != u"checkForUpdates"_s)
            return Future<MethodResult>::ready(MethodResult::notImplemented());
        // An empty std::function throws when called, so a missing starter is answered with false.
        const bool started = starter ? starter() : false;
        return Future<MethodResult>::ready(MethodResult::success(started));
    });
}

} // namespace osvara::host
