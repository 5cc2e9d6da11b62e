/*
 * Holds the theme choice and the desktop's preference and emits one shared signal when either
 * changes. A stored text passes through the parser into the option, which a getter maps to the
 * frame's mode. A failed storage read or an integer out of range leaves the option as it was.
 */
#include "core/theme/qent_theme_manager.h"

#include "core/logging/qent_logger.h"
#include "core/storage/qent_storage.h"
#include "core/theme/theme_keys.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::core {

ThemeMode themeModeFor(ThemeModeOption option)
{
    switch (option) {
    case ThemeModeOption::system:
        return ThemeMode::system;
    case ThemeModeOption::light:
        return ThemeMode::light;
    case ThemeModeOption::dark:
        break;
    }
    return ThemeMode::dark;
}

std::optional<ThemeModeOption> parseThemeModeOption(const std::optional<QString> &stored)
{
    if (!stored)
        return ThemeModeOption::dark;
    bool ok = false;
    // " 1 " is trimmed and gives light; "x" fails and becomes index 0, system; "7" parses but is
    // rejected below, so the cast sees only declared values.
    int index = stored->trimmed().toInt(&ok, 10);
    if (!ok)
        index = 0;
    if (index < 0 || index > 2)
        return std::nullopt;
    return static_cast<ThemeModeOption>(index);
}

QentThemeManager &QentThemeManager::instance()
{
    static QentThemeManager manager;
    return manager;
}

Future<Done> QentThemeManager::initialize()
{
    // Loaded on the next turn of the event loop, so that whatever was built before sees dark.
    Promise<Done> done;
    QTimer::singleShot(0, this, [this, done] {
        loadThemeMode();
        // Reached after a storage exception too, because loadThemeMode() catches it; completion
        // does not prove that a value was read.
        done.resolve(Done{});
    });
    return done.future();
}

void QentThemeManager::loadThemeMode()
{
    std::optional<QString> stored;
    try {
        stored = QentStorage::instance().read(theme_keys::appThemeMode);
    } catch (const QentStorageException &e) {
        QentLogger::load(u"QentThemeManager"_s)
            .info(u"Theme mode not loaded: "_s + QString::fromUtf8(e.what()));
        return;
    }
    const std::optional<ThemeModeOption> option = parseThemeModeOption(stored);
    if (!option || *option == _option)
        return;
    _option = *option;
    // Sent after the assignment, so that a directly connected slot reads the new option.
    emit changed();
}

void QentThemeManager::setDesktopPrefersDark(std::optional<bool> dark)
{
    // Absent and false are different values here, so going from nothing said to light does signal.
    if (dark == _desktopPrefersDark)
        return;
    _desktopPrefersDark = dark;
    emit changed();
}

void QentThemeManager::resetForTest()
{
    if (_option == ThemeModeOption::dark && !_desktopPrefersDark)
        return;
    _option = ThemeModeOption::dark;
    _desktopPrefersDark.reset();
    emit changed();
}

} // namespace osvara::core
