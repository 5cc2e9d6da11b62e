/*
 * Splits a paragraph's rich text into list rows: closed pieces first, then one open tail that
 * changes as text arrives. The text comes from a property or a source object; both end in
 * showHtml(), which updates the tail or, if the part already cut has changed, goes back to a
 * single row. tryCut() then lays out the tail up to steadyEnd() and may close a piece at a line
 * start. _cutEnd is where the tail begins in _html, _reopen the tag opened again there, and
 * _pieces and _extents keep equal lengths.
 */
#include "render/text_pieces_model.h"

#include "render/common_prefix.h"
#include "render/flat_html_walk.h"
#include "render/text_geometry.h"

#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// `at` stays -1 if no place was found. `open` is a view into the HTML that was walked, so that
// string must outlive it.
struct Cut {
    qsizetype at = -1;
    QStringView open; // the element open there
};

// Where in `html` (the flat rich text of one paragraph) the plain text reaches `position`
// characters, as `FlatHtmlWalk` counts them, and the element open there.
Cut cutAt(QStringView html, int position)
{
    FlatHtmlWalk walk(html);
    QStringView open;
    while (!walk.atEnd()) {
        // Tested before stepping, so the first place with this count is taken and tags standing
        // right there fall after the cut.
        if (walk.count() == position)
            return {walk.at(), open};
        if (!walk.step())
            return {};
        // Elements are taken not to nest, so the last opening tag is all there is to remember, and
        // a closing tag leaves nothing open.
        if (!walk.tag().isEmpty())
            open = walk.tag().startsWith(u"</") ? QStringView() : walk.tag();
    }
    return walk.count() == position ? Cut{html.size(), open} : Cut{};
}

QString closingOf(QStringView open)
{
    if (open.startsWith(u"<a"))
        return u"</a>"_s;
    if (open.startsWith(u"<span"))
        return u"</span>"_s;
    return {};
}

// The units `html` begins with as `before` did, ending where neither a tag nor an entity is open.
qsizetype alikeUnits(QStringView before, QStringView html)
{
    qsizetype same = commonPrefixLength(before, html);
    if (same == 0)
        return 0;
    const QStringView head = html.first(same);
    // If the last tag begun in the shared part has not ended there, the count goes back to where
    // that tag starts.
    const qsizetype tag = head.lastIndexOf(u'<');
    if (tag >= 0 && head.indexOf(u'>', tag) < 0)
        same = tag;
    // An entity is a few units long: only the last ones can hold one still open.
    constexpr qsizetype kLongestEntity = 16;
    const qsizetype from = std::max<qsizetype>(0, same - kLongestEntity);
    const qsizetype near = head.sliced(from, same - from).lastIndexOf(u'&');
    // A shared "R&am" gives 1, the place before the ampersand.
    if (near >= 0 && head.sliced(from + near, same - from - near).indexOf(u';') < 0)
        same = from + near;
    return same;
}

// Gives the text in the same raw form as TextGeometry::rawText(), so that the two can be compared.
QString rawTextOf(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QString text = doc.toRawText();
    if (text.endsWith(QChar::ParagraphSeparator))
        text.chop(1);
    return text;
}

} // namespace

// Starts with one empty row, as the code below relies on a first piece being there. An extent of
// -1 marks a piece that is still open.
TextPiecesModel::TextPiecesModel(QObject *parent)
    : QAbstractListModel(parent), _pieces{QString()}, _extents{-1}
{}

int TextPiecesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_pieces.size());
}

QVariant TextPiecesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_pieces.size()))
        return {};
    if (role == EntryRole)
        return _pieces[index.row()];
    if (role == ExtentRole)
        return _extents[index.row()];
    return {};
}

QHash<int, QByteArray> TextPiecesModel::roleNames() const
{
    return {{EntryRole, "entry"}, {ExtentRole, "extent"}};
}

void TextPiecesModel::setHtml(const QString &html)
{
    // Kept even while a source is set, since it is shown again once the source is taken away.
    _ownHtml = html;
    if (!_htmlSource)
        showHtml(html);
}

void TextPiecesModel::setHtmlSource(BlockTextSource *source)
{
    if (_htmlSource == source)
        return;
    if (_htmlSource)
        disconnect(_htmlSource, nullptr, this, nullptr);
    _htmlSource = source;
    if (source)
        connect(source, &BlockTextSource::changed, this, &TextPiecesModel::readHtmlSource);
    emit htmlSourceChanged();
    // Read at once: the new source may already hold text and would send no signal for it.
    readHtmlSource();
}

void TextPiecesModel::readHtmlSource()
{
    showHtml(_htmlSource ? _htmlSource->text() : _ownHtml);
}

void TextPiecesModel::showHtml(const QString &html)
{
    if (html == _html)
        return;
    // The closed pieces hold only if the HTML up to _cutEnd is the same, unit for unit. With
    // nothing cut yet there is nothing to lose.
    const bool keeps = _cutEnd == 0 || (html.size() >= _cutEnd && QStringView(html).first(_cutEnd) ==
                                                                      QStringView(_html).first(_cutEnd));
    // Compares with the old text, so it must run before _html is replaced.
    _alike = alikeUnits(_html, html);
    _html = html;
    if (keeps)
        showTail();
    else
        restart();
    tryCut();
    emit htmlChanged();
}

void TextPiecesModel::setSettled(int settled)
{
    if (settled == _settled)
        return;
    _settled = settled;
    tryCut();
    emit htmlChanged();
}

void TextPiecesModel::setSteady(int units)
{
    if (units == _steadyHint)
        return;
    _steadyHint = units;
    // Told apart from its text: a cut waits for the text the units belong to.
    emit htmlChanged();
}

void TextPiecesModel::setLike(QQuickItem *item)
{
    if (_like == item)
        return;
    if (_like)
        disconnect(_like, nullptr, this, nullptr);
    _like = item;
    if (_like) {
        // The pieces were cut at line starts, which a new width moves, so the cuts are dropped.
        connect(_like, &QQuickItem::widthChanged, this, &TextPiecesModel::restart);
        // The line breaks follow the font, the pieces' heights the line height too.
        const QMetaObject *meta = _like->metaObject();
        // Looked up by name, as QQuickItem itself has neither property; one that is missing or has
        // no notify signal is passed over. restart() is found by name too and has to remain a slot
        // without parameters.
        for (const char *name : {"font", "lineHeight"}) {
            const int property = meta->indexOfProperty(name);
            if (property >= 0 && meta->property(property).hasNotifySignal())
                connect(_like, meta->property(property).notifySignal(), this,
                        staticMetaObject.method(staticMetaObject.indexOfSlot("restart()")));
        }
    }
    restart();
    emit likeChanged();
}

void TextPiecesModel::setPieceLength(int length)
{
    length = std::max(1, length);
    if (length == _pieceLength)
        return;
    _pieceLength = length;
    // A shorter length brings the next try nearer; a longer one leaves it where it is.
    _nextTry = std::min<qsizetype>(_nextTry, _pieceLength);
    tryCut();
    emit htmlChanged();
}

void TextPiecesModel::restart()
{
    // Taken before the pieces change, to tell at the end whether the shift did.
    const int shift = tailShift();
    _cutEnd = 0;
    _reopen.clear();
    _nextTry = _pieceLength;
    if (_pieces.size() > 1) {
        // Rows from 1 on are removed between the begin and end calls, which keeps views in step.
        // Row 0 stays and becomes the open tail with the whole text.
        beginRemoveRows({}, 1, int(_pieces.size()) - 1);
        _pieces.resize(1);
        _extents.resize(1);
        endRemoveRows();
        emit countChanged();
    }
    if (_pieces.first() != _html || _extents.first() >= 0) {
        _pieces.first() = _html;
        _extents.first() = -1;
        emit dataChanged(index(0), index(0), {EntryRole, ExtentRole});
    }
    if (shift != tailShift())
        emit tailShiftChanged();
}

void TextPiecesModel::showTail()
{
    // The reopened tag goes in front so that the tail is complete by itself: after a cut inside a
    // link it begins with that link's opening tag.
    QString tail = _reopen + QStringView(_html).sliced(_cutEnd);
    if (tail == _pieces.last())
        return;
    _pieces.last() = std::move(tail);
    const int last = int(_pieces.size()) - 1;
    emit dataChanged(index(last), index(last), {EntryRole});
}

void TextPiecesModel::tryCut()
{
    const qsizetype end = steadyEnd();
    // Without an item of some width there are no line breaks to cut at, and _nextTry saves a
    // layout while too little has been added.
    if (!_like || _like->width() <= 0 || end > _html.size() || end - _cutEnd < _nextTry)
        return;
    const QString region = _reopen + QStringView(_html).sliced(_cutEnd, end - _cutEnd);
    const TextGeometry layout(region, *_like);
    const QString raw = layout.rawText();
    const QList<TextGeometry::Line> lines = layout.lines();
    // The last line's start is final: the lines before it broke on words that all lie in the region.
    for (qsizetype k = lines.size() - 1; k >= 1; --k) {
        const int line = lines[k].start;
        // A line that starts after anything but a space, such as a forced break or a split word,
        // is passed over for an earlier one.
        if (line <= 0 || line >= raw.size() || raw[line - 1] != u' ')
            continue;
        const Cut cut = cutAt(region, line);
        // Catches a place that was not found (-1) and one no further than the reopened tag, which
        // would close an empty piece.
        if (cut.at <= _reopen.size())
            break;
        QString first = region.first(cut.at) + closingOf(cut.open);
        const QString rest = cut.open + QStringView(region).sliced(cut.at);
        // Cut only where the pieces read as the whole does.
        if (rawTextOf(first) + rawTextOf(rest) != raw)
            break;
        // cut.at counts the reopened tag, which is not in _html at this place. With a tag of 20
        // units and a cut at 520, _cutEnd moves on by 500. The old _reopen is needed here, so it
        // is replaced afterwards.
        _cutEnd += cut.at - _reopen.size();
        _reopen = cut.open.toString();
        _nextTry = _pieceLength;
        const int last = int(_pieces.size()) - 1;
        _pieces.last() = std::move(first);
        // The layout starts at 0, so the top of the line after the cut is the closed piece's
        // height.
        _extents.last() = lines[k].top;
        emit dataChanged(index(last), index(last), {EntryRole, ExtentRole});
        beginInsertRows({}, last + 1, last + 1);
        // The new tail takes everything after the cut, including text past `end` that the layout
        // did not cover.
        _pieces << _reopen + QStringView(_html).sliced(_cutEnd);
        _extents << -1;
        endInsertRows();
        emit countChanged();
        emit tailShiftChanged();
        return;
    }
    // No cut was found, so the next layout waits for one more piece length: with 500, a failed try
    // at 600 units is repeated from 1100.
    _nextTry = end - _cutEnd + _pieceLength;
}

} // namespace rillmark
