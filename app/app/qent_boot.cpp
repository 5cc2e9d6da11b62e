/*
 * Fills the engine's list of boot loaders and starts the boot; finished() later works on the list
 * that qent() left in the engine, so qent() has to come first.
 */
#include "app/qent_boot.h"

#include "app/inject_dependency.h"
#include "core/engine/app_boot_loaders.h"
#include "core/engine/qent_engine.h"
#include "core/logging/startup_marks.h"

namespace osvara::app {

using namespace osvara::core;

Future<Done> QentBoot::qent(const BootOptions &options)
{
    injectDependency();
    StartupMarks::mark("injectDependency");
    auto &loaders = QentEngine::instance().bootLoaders();
    // Without this, a second call would add another AppBootLoaders.
    loaders.clear();
    loaders.push_back(std::make_shared<AppBootLoaders>(options.storagePath));
    return QentEngine::bootApplication(loaders);
}

Future<Done> QentBoot::finished()
{
    return QentEngine::bootFinished(QentEngine::instance().bootLoaders());
}

} // namespace osvara::app
