#pragma once

#include "render/block_text_source.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

// The rich text of one paragraph as pieces, one Text each, cut where a laid-out line begins: a
// growing paragraph (a long quote's, say) lays out only its last piece again, and the pieces stacked
// draw the lines the whole text draws. A cut is made only in the steady beginning of the text: the
// settled part (what no later chunk changes) or, beyond it, the part the last two texts began with
// alike (a paragraph on one line settles only when it closes, yet grows at its end), at the start of
// the last line laid out there, after a space; the pieces' plain texts joined with that space are the
// whole text's, or nothing is cut. A change of width or font, or a text that no longer begins with
// the pieces, starts again from one piece.
class TextPiecesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged FINAL)
    // The rich text as the document gives it, read here as it changes: a growing paragraph's text
    // does not pass through the script engine with every chunk. While a source is given, `html` reads
    // its text and what is written to it waits.
    Q_PROPERTY(rillmark::BlockTextSource *htmlSource READ htmlSource WRITE setHtmlSource NOTIFY
                   htmlSourceChanged FINAL)
    // Units at the beginning of `html` that later text leaves as they are.
    Q_PROPERTY(int settled READ settled WRITE setSettled NOTIFY htmlChanged FINAL)
    // Units at the beginning of `html` that the next text is expected to begin with too (the words
    // before those still fading in); -1: all of it. Past the settled part, a cut falls only there.
    Q_PROPERTY(int steady READ steady WRITE setSteady NOTIFY htmlChanged FINAL)
    // A Text that lays out as the pieces do (font, width, wrapping); the first piece's.
    Q_PROPERTY(QQuickItem *like READ like WRITE setLike NOTIFY likeChanged FINAL)
    // Settled units gathered after the last cut before a new one is tried.
    Q_PROPERTY(int pieceLength READ pieceLength WRITE setPieceLength NOTIFY htmlChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    // Added to a unit of `html` past the last cut to give the same unit in the last piece.
    Q_PROPERTY(int tailShift READ tailShift NOTIFY tailShiftChanged FINAL)

public:
    // A piece's rich text, and the height it takes: a Text's last line is laid out shorter than the
    // same line inside a longer text, so every piece but the last takes the distance from its first
    // line to the line after its last, as the whole text lays them out; the last piece gives -1 (its
    // own height).
    enum Role { EntryRole = Qt::UserRole + 1, ExtentRole };
    static constexpr int kDefaultPieceLength = 200;

    explicit TextPiecesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString html() const { return _html; }
    void setHtml(const QString &html);
    BlockTextSource *htmlSource() const { return _htmlSource; }
    void setHtmlSource(BlockTextSource *source);
    int settled() const { return _settled; }
    void setSettled(int settled);
    int steady() const { return _steadyHint; }
    void setSteady(int units);
    QQuickItem *like() const { return _like; }
    void setLike(QQuickItem *item);
    int pieceLength() const { return _pieceLength; }
    void setPieceLength(int length);
    int count() const { return int(_pieces.size()); }
    int tailShift() const { return int(_reopen.size() - _cutEnd); }
    const QStringList &pieces() const { return _pieces; }

signals:
    void htmlChanged();
    void htmlSourceChanged();
    void likeChanged();
    void countChanged();
    void tailShiftChanged();

private slots:
    // The first piece lays out anew (another width or font): the cuts no longer fall on line starts.
    void restart();

private:
    void showHtml(const QString &html);
    void readHtmlSource();
    void showTail();
    void tryCut();
    qsizetype steadyEnd() const
    {
        const qsizetype hinted = _steadyHint < 0 ? _alike : std::min<qsizetype>(_alike, _steadyHint);
        return std::max<qsizetype>(_settled, hinted);
    }

    QString _html;
    QString _ownHtml; // written to `html`, shown while no source is given
    QPointer<BlockTextSource> _htmlSource;
    int _settled = 0;
    qsizetype _alike = 0; // units the text began with as the one before it did, outside markup
    int _steadyHint = -1;
    QPointer<QQuickItem> _like;
    int _pieceLength = kDefaultPieceLength;
    QStringList _pieces;
    QList<qreal> _extents;  // one per piece
    qsizetype _cutEnd = 0;  // where in _html the last piece begins
    QString _reopen;        // the element open there, opened again at the last piece's start
    qsizetype _nextTry = 0; // settled units after _cutEnd before the next try
};

} // namespace rillmark
