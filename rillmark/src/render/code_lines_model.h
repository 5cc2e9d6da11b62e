#pragma once

#include "render/block_items_model.h"

namespace rillmark {

// The rich text of a code block cut into pieces of a few lines (splitRichTextLines), one Text each:
// while the block streams, only its last piece is laid out again.
class CodeLinesModel : public BlockItemsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged FINAL)
    Q_PROPERTY(int linesPerPiece READ linesPerPiece WRITE setLinesPerPiece NOTIFY htmlChanged FINAL)

public:
    static constexpr int kDefaultLinesPerPiece = 12;

    explicit CodeLinesModel(QObject *parent = nullptr);

    QString html() const { return _html; }
    void setHtml(const QString &html);
    int linesPerPiece() const { return _linesPerPiece; }
    void setLinesPerPiece(int lines);

signals:
    void htmlChanged();

private:
    void split();

    QString _html;
    int _linesPerPiece = kDefaultLinesPerPiece;
};

} // namespace rillmark
