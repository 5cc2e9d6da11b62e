#pragma once

#include "render/block_items_model.h"

#include <QStringList>
#include <QTimer>

namespace rillmark {

// The rich text of a code block cut into pieces of a few lines (splitRichTextLines), one Text each:
// while the block streams, only its last piece is laid out again. Runs that arrive for lines shown
// plain change only the colours of earlier pieces: those are laid out again one per frame, the
// newest first, so a late highlighting result never costs the UI thread a long frame.
class CodeLinesModel : public BlockItemsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged FINAL)
    Q_PROPERTY(int linesPerPiece READ linesPerPiece WRITE setLinesPerPiece NOTIFY htmlChanged FINAL)

public:
    static constexpr int kDefaultLinesPerPiece = 6;
    // Pieces whose colours alone changed, laid out again per frame.
    static constexpr int kRecolouredPerFrame = 1;

    explicit CodeLinesModel(QObject *parent = nullptr);

    QString html() const { return _html; }
    void setHtml(const QString &html);
    int linesPerPiece() const { return _linesPerPiece; }
    void setLinesPerPiece(int lines);
    // The pieces themselves (CodeRichTextPieces), when those before `from` are the ones last given.
    void setPieces(const QStringList &pieces, int from);
    // Colour changes still waiting for a frame.
    bool recolourPending() const { return _recolour.isActive(); }

signals:
    void htmlChanged();

private:
    void split();
    // Shows the target; pieces before `from` already show theirs.
    void apply(qsizetype from);

    QString _html;
    QStringList _target; // the pieces of _html, shown once every colour change is applied
    QTimer _recolour;
    qsizetype _waiting = 0; // the first piece whose colours may still wait
    int _linesPerPiece = kDefaultLinesPerPiece;
};

} // namespace rillmark
