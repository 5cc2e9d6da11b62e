/*
 * Registers core types with the QML engine without adding QML macros to the core headers. Each
 * struct is an empty carrier: QML_FOREIGN points the registration at the core type, and the other
 * macros give its QML name and forbid creating it from QML. Instances therefore come from C++, and
 * QML reads what it is handed.
 */
#pragma once
// The foundation's value types and controllers as QML sees them.
#include "core/theme/app_theme.h"
#include "core/theme/color_tokens.h"
#include "core/toast/simple_snackbar_types.h"
#include "core/toast/snackbar_controller.h"
#include "core/update/update_overlay_actions.h"

#include <QtQml/qqml.h>

namespace osvara::shared {

// An element name starts with a capital, and QML can use it as a property type or for enums even
// though it cannot construct one.
struct SnackbarControllerForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::SnackbarController)
    QML_NAMED_ELEMENT(SnackbarController)
    QML_UNCREATABLE("Created by the toast service")
};

// Value type names must start in lower case. QML handles such a value as a copy, not as a shared
// object with an identity.
struct SimpleSnackBarViewForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::SimpleSnackBarView)
    QML_VALUE_TYPE(simpleSnackBarView)
    QML_UNCREATABLE("Built in C++")
};

struct SnackbarTextForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::SnackbarText)
    QML_VALUE_TYPE(snackbarText)
    QML_UNCREATABLE("Built in C++")
};

struct SnackbarInsetsForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::SnackbarInsets)
    QML_VALUE_TYPE(snackbarInsets)
    QML_UNCREATABLE("Built in C++")
};

struct SnackbarShadowForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::SnackbarShadow)
    QML_VALUE_TYPE(snackbarShadow)
    QML_UNCREATABLE("Built in C++")
};

struct SnackbarIconForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::SnackbarIcon)
    QML_VALUE_TYPE(snackbarIcon)
    QML_UNCREATABLE("Built in C++")
};

// The type that AppThemeTokens::colors returns.
struct ColorStylesForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::ColorStyles)
    QML_VALUE_TYPE(colorStyles)
    QML_UNCREATABLE("Built in C++")
};

// The type that AppThemeTokens::tokens returns.
struct ColorTokensForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::ColorTokens)
    QML_VALUE_TYPE(colorTokens)
    QML_UNCREATABLE("Built in C++")
};

struct TextStyleForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::TextStyle)
    QML_VALUE_TYPE(textStyle)
    QML_UNCREATABLE("Built in C++")
};

struct ThemeDataForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::ThemeData)
    QML_VALUE_TYPE(themeData)
    QML_UNCREATABLE("Built in C++")
};

struct ColorSchemeForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::ColorScheme)
    QML_VALUE_TYPE(colorScheme)
    QML_UNCREATABLE("Built in C++")
};

struct TextThemeForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::TextTheme)
    QML_VALUE_TYPE(textTheme)
    QML_UNCREATABLE("Built in C++")
};

struct UpdateOverlayActionsForeign {
    Q_GADGET
    QML_FOREIGN(osvara::core::UpdateOverlayActions)
    QML_NAMED_ELEMENT(UpdateOverlayActions)
    QML_UNCREATABLE("Created by showUpdateDialog")
};

} // namespace osvara::shared
