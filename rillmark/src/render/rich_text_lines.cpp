#include "render/rich_text_lines.h"

#include "render/highlight_markup.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace rillmark {

namespace {

// The <pre> of piece `index` of `count`: the margins of one <pre>, above the first and below the last.
QString pieceTag(qsizetype index, qsizetype count)
{
    const bool first = index == 0, last = index + 1 == count;
    return first && last ? u"<pre>"_s
           : first       ? u"<pre style=\"margin-bottom:0px\">"_s
           : last        ? u"<pre style=\"margin-top:0px\">"_s
                         : u"<pre style=\"margin-top:0px; margin-bottom:0px\">"_s;
}

// Appends the text escaped as QString::toHtmlEscaped escapes it, without a copy of its own.
void appendEscaped(QString &out, QStringView text)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const QStringView entity = c == u'<'   ? u"&lt;"
                                   : c == u'>' ? u"&gt;"
                                   : c == u'&' ? u"&amp;"
                                   : c == u'"' ? u"&quot;"
                                               : QStringView();
        if (entity.isNull())
            continue;
        out += text.sliced(plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out += text.sliced(plain);
}

} // namespace

QStringList splitRichTextLines(QStringView html, int linesPerPiece)
{
    linesPerPiece = std::max(1, linesPerPiece);
    QStringView body = html;
    if (body.startsWith(u"<pre>"))
        body = body.sliced(5);
    if (body.endsWith(u"</pre>"))
        body.chop(6);

    QStringList pieces;
    std::vector<QStringView> open; // the opening tags of the runs open at this point
    QString reopen;                // those tags, for the start of the next piece
    qsizetype pieceStart = 0;
    int lines = 0;
    auto cut = [&](qsizetype end) {
        QString piece = reopen;
        piece += body.sliced(pieceStart, end - pieceStart);
        for (size_t k = 0; k < open.size(); ++k)
            piece += u"</span>"_s;
        pieces << std::move(piece);
        reopen.clear();
        for (QStringView tag : open)
            reopen += tag;
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'<') {
            const qsizetype close = body.indexOf(u'>', i);
            if (close < 0)
                break;
            const QStringView tag = body.sliced(i, close - i + 1);
            if (tag.startsWith(u"</span"))
                open.empty() ? void() : open.pop_back();
            else if (tag.startsWith(u"<span"))
                open.push_back(tag);
            i = close;
        } else if (c == u'\n' && ++lines == linesPerPiece) {
            cut(i);
            pieceStart = i + 1;
            lines = 0;
        }
    }
    if (pieceStart < body.size() || pieces.isEmpty())
        cut(body.size());

    // Margins as the one <pre> had them: above the first piece, below the last.
    for (qsizetype p = 0; p < pieces.size(); ++p)
        pieces[p] = pieceTag(p, pieces.size()) + pieces[p] + u"</pre>"_s;
    return pieces;
}

CodeRichTextPieces::CodeRichTextPieces(int linesPerPiece) : _linesPerPiece(std::max(1, linesPerPiece)) {}

int CodeRichTextPieces::update(QStringView code, const HighlightSpans &spans, qsizetype runsUpTo,
                               qsizetype changedFrom, const SyntaxTheme &theme)
{
    if (!_theme || !(*_theme == theme)) {
        _openTags.clear();
        _theme = theme;
        changedFrom = 0;
    }
    changedFrom = std::clamp<qsizetype>(changedFrom, 0, code.size());
    // The lines that begin after the change are found again.
    const auto kept = std::upper_bound(_lineStarts.begin(), _lineStarts.end(), changedFrom);
    const int firstLine = int(kept - _lineStarts.begin()) - 1;
    _lineStarts.erase(kept, _lineStarts.end());
    for (qsizetype at = code.indexOf(u'\n', _lineStarts.back()); at >= 0; at = code.indexOf(u'\n', at + 1))
        _lineStarts.push_back(at + 1);
    // A piece begins every linesPerPiece lines; a last line begun at the end of the code makes none.
    const qsizetype lines = qsizetype(_lineStarts.size());
    qsizetype count = (lines + _linesPerPiece - 1) / _linesPerPiece;
    if (count > 1 && _lineStarts[size_t((count - 1) * _linesPerPiece)] >= code.size())
        --count;
    // The old last piece loses its bottom margin when more follow it.
    qsizetype from = std::min<qsizetype>(firstLine / _linesPerPiece, _pieces.size());
    if (count != _pieces.size())
        from = std::min<qsizetype>(from, std::max<qsizetype>(0, _pieces.size() - 1));
    _pieces.resize(count);
    for (qsizetype p = from; p < count; ++p)
        _pieces[p] = piece(code, spans, runsUpTo, int(p), theme);
    return int(from);
}

QString CodeRichTextPieces::piece(QStringView code, const HighlightSpans &spans, qsizetype runsUpTo,
                                  int index, const SyntaxTheme &theme)
{
    const size_t firstLine = size_t(index) * size_t(_linesPerPiece);
    const size_t nextLine = firstLine + size_t(_linesPerPiece);
    const qsizetype begin = _lineStarts[firstLine];
    // The newline before the next piece's first line is the cut itself.
    const qsizetype end = nextLine < _lineStarts.size() ? _lineStarts[nextLine] - 1 : code.size();
    QString out = pieceTag(index, qsizetype(_pieces.size()));
    out.reserve(out.size() + (end - begin) * 2 + 16);
    // The first run that reaches into the piece; runs that overlap an earlier one are left out, as
    // highlightedRichText leaves them out.
    auto span =
        std::lower_bound(spans.cbegin(), spans.cend(), begin,
                         [](const HighlightSpan &s, qsizetype at) { return s.start + s.length <= at; });
    qsizetype at = begin;
    qsizetype drawnEnd = span == spans.cbegin() ? 0 : std::prev(span)->start + std::prev(span)->length;
    const qsizetype runsEnd = std::min(runsUpTo, code.size());
    for (; span != spans.cend() && span->start < std::min(end, runsEnd); ++span) {
        if (span->start < drawnEnd)
            continue;
        drawnEnd = span->start + span->length;
        const qsizetype runStart = std::max(span->start, begin);
        const qsizetype runEnd = std::min({span->start + span->length, end, runsEnd});
        appendEscaped(out, code.sliced(at, runStart - at));
        auto tag = _openTags.constFind(span->scopes);
        if (tag == _openTags.cend()) {
            const QString css = highlightStyle(span->scopes, theme);
            tag = _openTags.insert(span->scopes,
                                   css.isEmpty() ? QString() : u"<span style=\""_s + css + u"\">"_s);
        }
        const QStringView text = code.sliced(runStart, runEnd - runStart);
        if (tag->isEmpty() || text.isEmpty()) {
            appendEscaped(out, text);
        } else {
            out += *tag;
            appendEscaped(out, text);
            out += u"</span>"_s;
        }
        at = runEnd;
    }
    appendEscaped(out, code.sliced(at, end - at));
    out += u"</pre>"_s;
    return out;
}

} // namespace rillmark
