/*
 * Moves a cursor over the markup one unit, entity or tag at a time and keeps the character count
 * in step, so a caller can stop at a unit and read its text position.
 */
#include "render/flat_html_walk.h"

namespace rillmark {
namespace {

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
}

} // namespace

bool FlatHtmlWalk::step()
{
    _tag = {};
    // Reads without a bounds check, so the caller has to test atEnd() first.
    const QChar c = _html[_at];
    if (c == u'<') {
        const qsizetype close = _html.indexOf(u'>', _at);
        if (close < 0)
            return false;
        const QStringView tag = _html.sliced(_at, close - _at + 1);
        if (tag.startsWith(u"<br") || tag.startsWith(u"<img")) {
            ++_count;
            _space = false;
        } else {
            _tag = tag;
        }
        _at = close + 1;
    } else if (c == u'&') {
        const qsizetype semi = _html.indexOf(u';', _at);
        if (semi < 0)
            return false;
        ++_count;
        _space = false;
        _at = semi + 1;
    } else if (isHtmlSpace(c)) {
        // Leading white space counts nothing. A tag leaves _space alone, so "a <b> b" counts 3:
        // both spaces are one run.
        if (_count > 0 && !_space) {
            ++_count;
            _space = true;
        }
        ++_at;
    } else {
        ++_count;
        _space = false;
        ++_at;
    }
    return true;
}

} // namespace rillmark
