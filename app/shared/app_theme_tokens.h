#pragma once
// AppTheme in QML: the stateless look of the application (palettes, theme data, text styles,
// typography, asset addresses) and the small layout rules of the shared controls.
#include "core/theme/app_theme.h"
#include "core/theme/color_tokens.h"
#include "core/theme/text_style.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

class AppThemeTokens : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppTheme)
    QML_SINGLETON
public:
    explicit AppThemeTokens(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE osvara::core::ColorStyles colors(bool dark) const;
    Q_INVOKABLE osvara::core::ColorTokens tokens(bool dark) const;
    Q_INVOKABLE osvara::core::ThemeData themeData(bool dark) const;
    // A base text style of the shared style: "h1" … "h4", "body", "bodySmall", "bodySmallBold".
    Q_INVOKABLE osvara::core::TextStyle text(const QString &name) const;
    // A title style: "authTitle", "pageTitle", "sectionTitle", "goalTitle", "streakTitle".
    Q_INVOKABLE osvara::core::TextStyle typography(const QString &name, bool desktopLayout = true) const;
    // The resource address of an asset path ("assets/images/...").
    Q_INVOKABLE QUrl asset(const QString &path) const;
    Q_INVOKABLE QUrl updateAppImage() const;
    Q_INVOKABLE QUrl appIconImage() const;
    // File of an icon: the member name in lower case, "_" as "-", under the svg or png folder.
    Q_INVOKABLE QUrl iconPath(const QString &member, bool svg = true) const;

    // The colour with the given opacity, 0 … 1: a translucent form of a token.
    Q_INVOKABLE static QColor withAlpha(const QColor &color, double alpha);
    // Stroke of the loading spinner: size / 14 within 1.4 … 2.2.
    Q_INVOKABLE static double loadingStrokeWidth(double size);
    // The amount in the current locale's decimal pattern.
    Q_INVOKABLE static QString formatCredits(qint64 amount);
    // Middle stop of the bottom fade: the fade extent over the whole height.
    Q_INVOKABLE static double fadeStop(double coveredHeight, double fadeExtent);
};

} // namespace osvara::shared
