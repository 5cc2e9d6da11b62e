/*
 * Opens storage, then requests the cache sync, and sets the orientation once that is done.
 * Start-up marks record both stages.
 */
#include "core/engine/app_boot_loaders.h"

#include "core/events/qent_event.h"
#include "core/logging/startup_marks.h"
#include "core/storage/qent_storage.h"

namespace osvara::core {

Future<Done> AppBootLoaders::boot()
{
    auto opened = QentStorage::instance().initializeDataBase(_storagePath);
    // Without a store the cache sync is skipped, yet the future still completes normally. Callers
    // learn of the failure only through storageError, so they must check it after boot.
    if (!opened) {
        _storageError = opened.error();
        HandleDeviceOrientation::instance().setDeviceOrientation();
        return Future<Done>::ready(Done{});
    }
    _storageNotice = opened.value();
    StartupMarks::mark("storageOpened");
    return eventOn(QentEventType::SyncToQentCache).then(nullptr, [](const Done &) {
        StartupMarks::mark("cacheSynced");
        HandleDeviceOrientation::instance().setDeviceOrientation();
    });
}

HandleDeviceOrientation &HandleDeviceOrientation::instance()
{
    static HandleDeviceOrientation handler;
    return handler;
}

Future<Done> HandleDeviceOrientation::setDeviceOrientation()
{
    ++_requests;
    return Future<Done>::ready(Done{});
}

} // namespace osvara::core
