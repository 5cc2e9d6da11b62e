/*
 * Answers the theme lookups that QML makes through the AppTheme singleton. Nearly all of it
 * forwards to the core theme, typography and asset code, so no palette or style is held here and
 * calls may come in any order. Style names arrive as plain strings and an unknown one falls back
 * to a default instead of failing. The helpers at the end are pure arithmetic or formatting on
 * their arguments.
 */
#include "shared/app_theme_tokens.h"

#include "core/engine/qent_engine.h"
#include "core/theme/app_asset.h"
#include "core/theme/osvara_typography.h"
#include "shared/shared_fonts.h"

#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::shared {

using namespace osvara::core;

ColorStyles AppThemeTokens::colors(bool dark) const
{
    return AppColors::getThemeColor(dark);
}

ColorTokens AppThemeTokens::tokens(bool dark) const
{
    return ColorTokens::of(dark);
}

ThemeData AppThemeTokens::themeData(bool dark) const
{
    return AppTheme::toThemeData(dark, QentEngine::style());
}

TextStyle AppThemeTokens::text(const QString &name) const
{
    const AppTextStyles &t = QentEngine::style().text();
    if (name == u"h1"_s)
        return t.h1;
    if (name == u"h2"_s)
        return t.h2;
    if (name == u"h3"_s)
        return t.h3;
    if (name == u"h4"_s)
        return t.h4;
    if (name == u"bodySmall"_s)
        return t.bodySmall;
    if (name == u"bodySmallBold"_s)
        return t.bodySmallBold;
    // Serves "body" and every name not matched above, so a misspelt name shows as body text and
    // raises no error.
    return t.body;
}

TextStyle AppThemeTokens::typography(const QString &name, bool desktopLayout) const
{
    // The bundled faces are registered when a style first names them, not at start-up.
    registerSharedFonts();
    if (name == u"authTitle"_s)
        return OsvaraTypography::authTitle(desktopLayout);
    if (name == u"sectionTitle"_s)
        return OsvaraTypography::sectionTitle(desktopLayout);
    if (name == u"goalTitle"_s)
        return OsvaraTypography::goalTitle(desktopLayout);
    if (name == u"streakTitle"_s)
        return OsvaraTypography::streakTitle(desktopLayout);
    // Serves "pageTitle" and every unmatched name.
    return OsvaraTypography::pageTitle(desktopLayout);
}

QUrl AppThemeTokens::asset(const QString &path) const
{
    return AppAsset::url(path);
}

QUrl AppThemeTokens::updateAppImage() const
{
    return AppAsset::url(AppAsset::updateApp());
}

QUrl AppThemeTokens::appIconImage() const
{
    return AppAsset::url(AppAsset::appIcon());
}

QUrl AppThemeTokens::iconPath(const QString &member, bool svg) const
{
    // For example "Arrow_Left" with svg set gives assets/images/icons/svgs/icon-arrow-left.svg.
    // toLower does not depend on the user's locale.
    const QString name = member.toLower().replace(u'_', u'-');
    return AppAsset::url(svg ? u"assets/images/icons/svgs/icon-"_s + name + u".svg"_s
                             : u"assets/images/icons/pngs/icon-"_s + name + u".png"_s);
}

QColor AppThemeTokens::withAlpha(const QColor &color, double alpha)
{
    // The given opacity replaces the colour's own alpha; the two are not multiplied.
    QColor out = color;
    out.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return out;
}

double AppThemeTokens::loadingStrokeWidth(double size)
{
    // A size of 28 gives 2.0; 14 would give 1.0 and is raised to 1.4, 42 would give 3.0 and is cut
    // to 2.2.
    return std::clamp(size / 14.0, 1.4, 2.2);
}

QString AppThemeTokens::formatCredits(qint64 amount)
{
    return QLocale().toString(amount);
}

double AppThemeTokens::fadeStop(double coveredHeight, double fadeExtent)
{
    const double total = coveredHeight + fadeExtent;
    // 300 covered and a fade of 100 give 0.25. The test keeps an unsized control from dividing by
    // zero.
    return total > 0 ? fadeExtent / total : 0;
}

} // namespace osvara::shared
