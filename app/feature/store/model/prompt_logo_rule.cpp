/*
 * Decides from the address prefix whether a logo image is loaded, and builds the initials that
 * stand in for it.
 */
#include "feature/store/model/prompt_logo_rule.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QString firstCharacter(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    // Without a boundary the finder returns -1, and one code unit is taken instead.
    return word.left(end > 0 ? end : 1);
}

} // namespace

QString promptLogoInitials(const QString &title)
{
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = title.trimmed().split(spaces, Qt::SkipEmptyParts);
    QString initials;
    // "ada b lovelace" gives "AB"; a single word gives one initial.
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        initials += firstCharacter(words.at(i)).toUpper();
    return initials.isEmpty() ? u"P"_s : initials;
}

bool promptLogoLoadsImage(const QString &logoUrl)
{
    // The comparison is case-sensitive, so an upper-case scheme does not count.
    return logoUrl.startsWith(u"https://"_s) || logoUrl.startsWith(u"http://"_s);
}

} // namespace osvara::store
