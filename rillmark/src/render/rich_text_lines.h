#pragma once

#include "render/highlight_span.h"
#include "render/syntax_theme.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace rillmark {

// Splits rich text of code (optionally inside <pre>, with flat or nested <span> runs) into pieces of
// at most linesPerPiece lines, each a <pre> of its own: runs open at a cut are closed before it and
// opened again after it, so every piece draws as its lines did in the whole. The first piece keeps
// the top margin of a <pre>, the last its bottom margin, those in between neither. Pieces before
// the last change only when their own lines change.
QStringList splitRichTextLines(QStringView html, int linesPerPiece);

// The pieces splitRichTextLines cuts from highlightedRichText(code, runs, theme), made from the code
// and its runs directly and kept from one text to the next: a growing block makes again only the
// pieces from the first line that changed, so its cost per chunk does not grow with the block.
class CodeRichTextPieces {
public:
    explicit CodeRichTextPieces(int linesPerPiece);

    int linesPerPiece() const { return _linesPerPiece; }
    // The new code and its runs (sorted; those overlapping an earlier one are left out; none drawn
    // past `runsUpTo`) when they differ from the last ones only from unit `changedFrom` on; gives the
    // first piece made again.
    int update(QStringView code, const HighlightSpans &spans, qsizetype runsUpTo, qsizetype changedFrom,
               const SyntaxTheme &theme);
    const QStringList &pieces() const { return _pieces; }

private:
    QString piece(QStringView code, const HighlightSpans &spans, qsizetype runsUpTo, int index,
                  const SyntaxTheme &theme);

    int _linesPerPiece;
    std::vector<qsizetype> _lineStarts{0}; // where each line of the code begins
    QStringList _pieces;
    QHash<QStringList, QString> _openTags; // a run's scopes -> its opening tag in the theme last used
    std::optional<SyntaxTheme> _theme;
};

} // namespace rillmark
