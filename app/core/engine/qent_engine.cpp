#include "core/engine/qent_engine.h"

#include "core/engine/qent_boot_loader.h"
#include "core/logging/qent_logger.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

AppStyle &sharedStyle()
{
    static AppStyle style;
    return style;
}

Future<Done> runLoaders(std::shared_ptr<std::vector<std::shared_ptr<QentBootLoader>>> loaders,
                        std::size_t index, bool finishing)
{
    if (index >= loaders->size())
        return Future<Done>::ready(Done{});
    auto &loader = (*loaders)[index];
    Future<Done> step = finishing ? loader->finished() : loader->boot();
    return step.then(nullptr, [loaders, index, finishing](const Done &) {
        return runLoaders(loaders, index + 1, finishing);
    });
}

} // namespace

QentEngine &QentEngine::instance()
{
    static QentEngine engine;
    return engine;
}

QSizeF QentEngine::deviceSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->size()) : QSizeF();
}

const AppStyle &QentEngine::style()
{
    return sharedStyle();
}

Future<Done> QentEngine::boot(std::function<Future<Done>()> bootStep,
                              std::function<Future<Done>()> finishedStep, const QString &environmentName)
{
    const QSizeF size = deviceSize();
    QentLogger::load(u"Locator"_s)
        .info(u"::::: Enviroment "_s + environmentName.toUpper() +
              u" , App Engine started ::::::, deviceSize >>> "_s +
              u"Size(%1, %2)"_s.arg(size.width()).arg(size.height()));
    return bootStep().then(nullptr, [this, finishedStep](const Done &) {
        sharedStyle() = AppStyle(deviceSize(), false);
        return finishedStep();
    });
}

Future<Done> QentEngine::bootApplication(const std::vector<std::shared_ptr<QentBootLoader>> &loaders)
{
    return runLoaders(std::make_shared<std::vector<std::shared_ptr<QentBootLoader>>>(loaders), 0, false);
}

Future<Done> QentEngine::bootFinished(const std::vector<std::shared_ptr<QentBootLoader>> &loaders)
{
    return runLoaders(std::make_shared<std::vector<std::shared_ptr<QentBootLoader>>>(loaders), 0, true);
}

} // namespace osvara::core
