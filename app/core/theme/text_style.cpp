/*
 * Turns a style into a QFont, which carries no colour or line height; those must be taken from the
 * style itself.
 */
#include "core/theme/text_style.h"

namespace osvara::core {

QFont TextStyle::font() const
{
    QFont f(family);
    // QFont needs a whole pixel size above zero, so 12.5 becomes 13 and 0 becomes 1.
    f.setPixelSize(qMax(1, qRound(fontSize)));
    f.setWeight(QFont::Weight(weightOrRegular()));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

} // namespace osvara::core
