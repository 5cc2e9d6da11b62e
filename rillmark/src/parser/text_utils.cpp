/*
 * Trims and tests views by moving their ends over white space. Results point into the caller's
 * text, which must outlive them; white space alone trims to empty.
 */
#include "parser/text_utils.h"

namespace rillmark::text {

QStringView trimmedStart(QStringView s)
{
    qsizetype b = 0;
    while (b < s.size() && isWhite(s[b]))
        ++b;
    return s.mid(b);
}

QStringView trimmedEnd(QStringView s)
{
    qsizetype e = s.size();
    while (e > 0 && isWhite(s[e - 1]))
        --e;
    return s.left(e);
}

QStringView trimmed(QStringView s)
{
    return trimmedEnd(trimmedStart(s));
}

bool isBlank(QStringView s)
{
    for (QChar c : s) {
        if (!isWhite(c))
            return false;
    }
    return true;
}

} // namespace rillmark::text
