/*
 * Builds the title styles by picking one of two size and spacing sets with the bool and passing it
 * to a shared helper, which fixes family and weight. Colour stays invalid, so it is inherited.
 */
#include "core/theme/osvara_typography.h"

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {
TextStyle manrope(double size, double spacing, double height)
{
    TextStyle s;
    s.family = u"Manrope"_s;
    s.fontSize = size;
    s.letterSpacing = spacing;
    s.height = height;
    s.weight = 600;
    return s;
}
} // namespace

TextStyle OsvaraTypography::authTitle(bool d)
{
    return d ? manrope(25, -0.35, 1.16) : manrope(29, -0.5, 1.16);
}

TextStyle OsvaraTypography::pageTitle(bool d)
{
    return d ? manrope(21, -0.25, 1.18) : manrope(28, -0.45, 1.18);
}

TextStyle OsvaraTypography::sectionTitle(bool d)
{
    return d ? manrope(18, -0.15, 1.25) : manrope(20, -0.15, 1.25);
}

TextStyle OsvaraTypography::goalTitle(bool d)
{
    // The desktop size is the larger one here, 25 against 24; the other styles shrink on desktop.
    return d ? manrope(25, -0.35, 1.2) : manrope(24, -0.35, 1.2);
}

TextStyle OsvaraTypography::streakTitle(bool d)
{
    return d ? manrope(19, -0.2, 1.2) : manrope(21, -0.2, 1.2);
}

} // namespace osvara::core
