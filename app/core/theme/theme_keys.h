#pragma once
// Storage keys of the theme.
#include <QString>

namespace osvara::core::theme_keys {

inline const QString appThemeMode = QStringLiteral("app_theme_mode");

} // namespace osvara::core::theme_keys
