#pragma once
// The stored theme choice (system, light or dark; dark until loaded) and the desktop's preferred
// scheme for the system choice. Process-wide; the option changes once, when initialize() has read
// the stored value. UI thread only.
#include "core/async/future.h"

#include <QObject>
#include <optional>

namespace osvara::core {

class ThemeModeOptions {
    Q_GADGET
public:
    // The order is the stored form: 0 system, 1 light, 2 dark.
    enum class ThemeModeOption { system, light, dark };
    Q_ENUM(ThemeModeOption)
    // The frame's theme mode.
    enum class ThemeMode { system, light, dark };
    Q_ENUM(ThemeMode)
};
using ThemeModeOption = ThemeModeOptions::ThemeModeOption;
using ThemeMode = ThemeModeOptions::ThemeMode;

ThemeMode themeModeFor(ThemeModeOption option);
// The option a stored text stands for: nothing stored is dark, non-integer text is system, an
// integer outside 0..2 is not applied (absent).
std::optional<ThemeModeOption> parseThemeModeOption(const std::optional<QString> &stored);

class QentThemeManager : public QObject {
    Q_OBJECT
public:
    static QentThemeManager &instance();

    ThemeModeOption option() const { return _option; }
    ThemeMode themeMode() const { return themeModeFor(_option); }

    // What the desktop prefers for the system mode: dark, light, or nothing said.
    std::optional<bool> desktopPrefersDark() const { return _desktopPrefersDark; }
    void setDesktopPrefersDark(std::optional<bool> dark);

    // Loads the stored option from key-value storage on the next event-loop turn; completes when
    // it is in place.
    Future<Done> initialize();

    // Back to the state of construction (tests).
    void resetForTest();

signals:
    void changed();

private:
    QentThemeManager() = default;
    void loadThemeMode();
    ThemeModeOption _option = ThemeModeOption::dark;
    std::optional<bool> _desktopPrefersDark;
};

} // namespace osvara::core
