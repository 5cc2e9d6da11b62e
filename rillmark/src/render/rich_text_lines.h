#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace rillmark {

// Splits rich text of code (optionally inside <pre>, with flat or nested <span> runs) into pieces of
// at most linesPerPiece lines, each a <pre> of its own: runs open at a cut are closed before it and
// opened again after it, so every piece draws as its lines did in the whole. The first piece keeps
// the top margin of a <pre>, the last its bottom margin, those in between neither. Pieces before
// the last change only when their own lines change.
QStringList splitRichTextLines(QStringView html, int linesPerPiece);

} // namespace rillmark
