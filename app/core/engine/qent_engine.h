#pragma once
// The engine: device size, the shared style, and the boot sequence.
#include "core/async/future.h"
#include "core/engine/app_style.h"

#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

namespace osvara::core {

class QentBootLoader;

class QentEngine {
public:
    static QentEngine &instance();

    // The logical size of the primary screen.
    QSizeF deviceSize() const;
    static const AppStyle &style();

    // Logs the start line, awaits boot, replaces the style for the screen size, awaits finished.
    Future<Done> boot(std::function<Future<Done>()> bootStep, std::function<Future<Done>()> finishedStep,
                      const QString &environmentName);

    // The table of boot loaders, in order.
    std::vector<std::shared_ptr<QentBootLoader>> &bootLoaders() { return _bootLoaders; }

    // Awaits each loader's boot (or finished), one after the other, in table order.
    static Future<Done> bootApplication(const std::vector<std::shared_ptr<QentBootLoader>> &loaders);
    static Future<Done> bootFinished(const std::vector<std::shared_ptr<QentBootLoader>> &loaders);

private:
    std::vector<std::shared_ptr<QentBootLoader>> _bootLoaders;
};

} // namespace osvara::core
