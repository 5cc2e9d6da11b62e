#include "render/rich_text_lines.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace rillmark {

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
    for (qsizetype p = 0; p < pieces.size(); ++p) {
        const bool first = p == 0, last = p + 1 == pieces.size();
        const QString tag = first && last ? u"<pre>"_s
                            : first       ? u"<pre style=\"margin-bottom:0px\">"_s
                            : last        ? u"<pre style=\"margin-top:0px\">"_s
                                          : u"<pre style=\"margin-top:0px; margin-bottom:0px\">"_s;
        pieces[p] = tag + pieces[p] + u"</pre>"_s;
    }
    return pieces;
}

} // namespace rillmark
