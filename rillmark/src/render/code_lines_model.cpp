/*
 * Cuts rich text into pieces and shows them through the base model, spreading changes of colour
 * over several frames. Both setHtml (by way of split) and setPieces fill `_target`, and apply()
 * hands it over from the first piece that may differ. Pieces held back keep their old colours
 * until the timer calls apply() again from `_waiting`.
 */
#include "render/code_lines_model.h"

#include "render/rich_text_lines.h"

namespace rillmark {

namespace {

// Whether two pieces differ in their colour runs only (same text, same margins).
bool sameTextApartFromRuns(QStringView a, QStringView b)
{
    // Walks both texts in step and skips span tags on either side, so "<span>a</span>b" equals
    // "ab", while any other tag must match.
    qsizetype i = 0, j = 0;
    auto skipRuns = [](QStringView s, qsizetype &k) {
        while (k < s.size() && s[k] == u'<' &&
               (s.sliced(k).startsWith(u"<span") || s.sliced(k).startsWith(u"</span"))) {
            const qsizetype close = s.indexOf(u'>', k);
            k = close < 0 ? s.size() : close + 1;
        }
    };
    for (;;) {
        skipRuns(a, i);
        skipRuns(b, j);
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a[i] != b[j])
            return false;
        ++i;
        ++j;
    }
}

} // namespace

CodeLinesModel::CodeLinesModel(QObject *parent) : BlockItemsModel(parent)
{
    _recolour.setSingleShot(true);
    _recolour.setInterval(16);
    connect(&_recolour, &QTimer::timeout, this, [this] { apply(_waiting); });
}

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

void CodeLinesModel::setPieces(const QStringList &pieces, int from)
{
    _target = pieces;
    // Pieces from `_waiting` on may still show old colours, so a later `from` must not pass them:
    // from 5 with 2 waiting starts at 2.
    apply(std::min<qsizetype>(from, _waiting));
}

void CodeLinesModel::split()
{
    _target = splitRichTextLines(_html, _linesPerPiece);
    apply(0);
}

void CodeLinesModel::apply(qsizetype from)
{
    const QVariantList &shown = items();
    from = std::clamp<qsizetype>(from, 0, std::min(shown.size(), _target.size()));
    // Only the pieces from `from` on are handed over: those before it stand, at any length.
    QVariantList tail;
    tail.reserve(_target.size() - from);
    for (qsizetype i = from; i < _target.size(); ++i)
        tail << _target[i];
    // Text changes show at once; colour-only changes within the budget, from the end backwards.
    int budget = kRecolouredPerFrame;
    bool deferred = false;
    _waiting = _target.size();
    // Going backwards leaves `_waiting` at the lowest piece held back. With pieces 0 to 4
    // recoloured, 4 shows now and `_waiting` ends at 0; the next tick finds 4 equal and shows 3.
    for (qsizetype i = std::min(shown.size(), _target.size()) - 1; i >= from; --i) {
        const QString old = shown[i].toString();
        if (old == _target[i] || !sameTextApartFromRuns(old, _target[i]))
            continue;
        if (budget > 0) {
            --budget;
        } else {
            tail[i - from] = shown[i];
            deferred = true;
            _waiting = i;
        }
    }
    setTail(from, tail);
    if (deferred)
        _recolour.start();
    else
        _recolour.stop();
}

} // namespace rillmark
