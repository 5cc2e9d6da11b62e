#include "render/code_lines_model.h"

#include "render/rich_text_lines.h"

namespace rillmark {

CodeLinesModel::CodeLinesModel(QObject *parent) : BlockItemsModel(parent) {}

void CodeLinesModel::setHtml(const QString &html)
{
    if (html == _html)
        return;
    _html = html;
    split();
    emit htmlChanged();
}

void CodeLinesModel::setLinesPerPiece(int lines)
{
    lines = std::max(1, lines);
    if (lines == _linesPerPiece)
        return;
    _linesPerPiece = lines;
    split();
    emit htmlChanged();
}

void CodeLinesModel::split()
{
    QVariantList pieces;
    const QStringList split = splitRichTextLines(_html, _linesPerPiece);
    pieces.reserve(split.size());
    for (const QString &piece : split)
        pieces << piece;
    setItems(pieces);
}

} // namespace rillmark
