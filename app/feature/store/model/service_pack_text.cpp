/*
 * Makes display texts from raw keys and long sentences. Both key functions share one path:
 * separators become spaces, then each word is recased; they differ in what an empty result gives.
 */
#include "feature/store/model/service_pack_text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// A run is broken by any other character, a space included, so "a_ _b" comes out with three
// spaces; titleWords reduces them to one.
QString collapseSeparators(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (c == u'_' || c == u'-') {
            if (!inRun)
                out.append(u' ');
            inRun = true;
        } else {
            out.append(c);
            inRun = false;
        }
    }
    return out.trimmed();
}

QString titleWords(const QString &spaced)
{
    QStringList out;
    for (const QString &word : spaced.simplified().split(u' ', Qt::SkipEmptyParts))
        out.append(word.left(1).toUpper() + word.mid(1).toLower());
    return out.join(u' ');
}

} // namespace

QString prettyCapability(const QString &text)
{
    QString spaced = collapseSeparators(text);
    if (spaced.isEmpty())
        return spaced;
    return titleWords(spaced);
}

QString prettifyCategory(const QString &text)
{
    const QString spaced = collapseSeparators(text);
    if (spaced.isEmpty())
        return u"General"_s;
    return titleWords(spaced);
}

// With limit 8, "Plan your week" is cut to "Plan you", then back to "Plan", and gives "Plan...".
// The dots come on top of the limit, so a result can be limit + 3 characters long.
QString capSentence(const QString &text, int limit)
{
    QString collapsed = text.simplified();
    if (collapsed.size() <= limit)
        return collapsed;
    QString cut = collapsed.left(limit);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    const qsizetype space = cut.lastIndexOf(u' ');
    if (space >= 0) {
        QString shorter = cut.left(space);
        while (!shorter.isEmpty() && shorter.back().isSpace())
            shorter.chop(1);
        if (!shorter.isEmpty())
            cut = shorter;
    }
    return cut + u"..."_s;
}

} // namespace osvara::store
