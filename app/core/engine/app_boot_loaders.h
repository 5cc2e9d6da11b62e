#pragma once
// The application's boot loader: opens storage, loads the memory cache, sets the orientations.
#include "core/engine/qent_boot_loader.h"

#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {

class AppBootLoaders : public QentBootLoader {
public:
    // storagePath: empty for the application-data directory.
    explicit AppBootLoaders(QString storagePath = {}) : _storagePath(std::move(storagePath)) {}

    Future<Done> boot() override;

    // What opening the store reported: an error (no store at all) or a notice (a store set aside).
    const std::optional<QString> &storageError() const { return _storageError; }
    const std::optional<QString> &storageNotice() const { return _storageNotice; }

private:
    QString _storagePath;
    std::optional<QString> _storageError;
    std::optional<QString> _storageNotice;
};

// Allowed orientations: a desktop window has none to restrict, so the request is answered at once.
class HandleDeviceOrientation {
public:
    static HandleDeviceOrientation &instance();
    Future<Done> setDeviceOrientation();
    int requests() const { return _requests; }

private:
    int _requests = 0;
};

} // namespace osvara::core
