#pragma once
// The boot operations handed to QentEngine::boot: registrations then boot loaders, and the finishing step.
#include "core/async/future.h"

#include <QString>

namespace osvara::app {

struct BootOptions {
    QString storagePath; // empty: the application-data directory
};

class QentBoot {
public:
    // injectDependency, then every boot loader's boot in table order.
    static core::Future<core::Done> qent(const BootOptions &options);
    // Every boot loader's finished in table order.
    static core::Future<core::Done> finished();
};

} // namespace osvara::app
