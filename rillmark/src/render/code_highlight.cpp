#include "render/code_highlight.h"

#include "render/code_highlighter.h"
#include "render/common_prefix.h"
#include "render/highlight_markup.h"
#include "render/rillmark_document.h"

#include <algorithm>
#include <limits>

namespace rillmark {
namespace {

// Where two lists of runs first differ: the start of the first run that is not in both, or past any
// text when they are the same.
qsizetype firstDifferentRun(const HighlightSpans &a, const HighlightSpans &b)
{
    const auto [ia, ib] = std::mismatch(a.cbegin(), a.cend(), b.cbegin(), b.cend());
    qsizetype at = std::numeric_limits<qsizetype>::max();
    if (ia != a.cend())
        at = ia->start;
    if (ib != b.cend())
        at = std::min(at, ib->start);
    return at;
}

} // namespace

CodeHighlight::CodeHighlight(QObject *parent) : QObject(parent)
{
    render();
}

CodeHighlight::~CodeHighlight()
{
    if (_asked)
        _asked->cancel(this);
}

void CodeHighlight::setCode(const QString &code)
{
    if (_code == code)
        return;
    _code = code;
    inputTouched();
}

void CodeHighlight::setCodeSource(BlockTextSource *source)
{
    if (_codeSource == source)
        return;
    if (_codeSource)
        disconnect(_codeSource, nullptr, this, nullptr);
    _codeSource = source;
    if (source)
        connect(source, &BlockTextSource::changed, this, &CodeHighlight::readCodeSource);
    const QString before = _code;
    readCodeSource();
    if (_code == before)
        emit inputChanged();
}

void CodeHighlight::readCodeSource()
{
    if (_codeSource)
        setCode(_codeSource->text());
}

void CodeHighlight::setLanguage(const QString &language)
{
    if (_language == language)
        return;
    _language = language;
    _shown.reset();
    _runsChangedFrom = 0;
    inputTouched();
}

void CodeHighlight::setClosed(bool closed)
{
    if (_closed == closed)
        return;
    _closed = closed;
    inputTouched();
}

void CodeHighlight::setDocument(RillmarkDocument *document)
{
    if (_document == document)
        return;
    if (_document)
        disconnect(_document, nullptr, this, nullptr);
    _document = document;
    if (_document)
        connect(_document, &RillmarkDocument::settingsChanged, this, &CodeHighlight::render);
    emit inputChanged();
    render();
}

void CodeHighlight::setHighlighter(CodeHighlighter *highlighter)
{
    _highlighter = highlighter;
}

CodeHighlighter *CodeHighlight::highlighter() const
{
    return _highlighter ? _highlighter.data() : CodeHighlighter::instance();
}

void CodeHighlight::componentComplete()
{
    _complete = true;
    refresh();
}

// Bindings set code, language and closed one by one; they are looked at together once.
void CodeHighlight::inputTouched()
{
    emit inputChanged();
    if (!_complete || _refreshQueued)
        return;
    _refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void CodeHighlight::refresh()
{
    CodeHighlighter *h = highlighter();
    // Pieces an earlier text still holds back go to the view now: their runs are late.
    _holdLines = false;
    showLines();
    if (_language.trimmed().isEmpty() || !h) {
        _shown.reset();
        _runsChangedFrom = 0;
        render();
        return;
    }
    _asked = h;
    // Only whole texts are cached: an open block's text, looked up per chunk, would cost a copy and a
    // hash of the whole block for nothing.
    if (const auto hit = _closed ? h->cached(_language, _code) : std::nullopt) {
        h->cancel(this);
        onOutcome(_language, _code, *hit);
        return;
    }
    // A streaming block's new pieces wait for their runs, or for the next text when those are late: the
    // view lays a chunk out once instead of once plain and once more for its colours.
    _holdLines = !_closed;
    render(); // the shown runs (if any) with the new text after them plain, until the new runs come
    h->request(this, _language, _code, !_closed,
               [this](const QString &language, const QString &code, const HighlightOutcome &outcome) {
                   onOutcome(language, code, outcome);
               });
}

void CodeHighlight::onOutcome(const QString &language, const QString &code, const HighlightOutcome &outcome)
{
    if (language != _language)
        return;
    // A closed block shows its whole text's runs; what a stream still sends is older.
    if (_closed && code != _code)
        return;
    // Runs of an older text leave the view waiting for the newest text's.
    if (code == _code)
        _holdLines = false;
    if (!outcome.spans) {
        // A failure for an older text says nothing about this one.
        if (code != _code)
            return;
        _shown.reset();
        _runsChangedFrom = 0;
        render();
        return;
    }
    merge(code, outcome);
    render();
}

void CodeHighlight::showLines()
{
    if (_linesFrom == kLinesShown)
        return;
    _lines.setPieces(_pieces.pieces(), int(std::min<qsizetype>(_linesFrom, _pieces.pieces().size())));
    _linesFrom = kLinesShown;
}

void CodeHighlight::merge(const QString &code, const HighlightOutcome &outcome)
{
    const qsizetype from = outcome.from;
    if (from == 0) {
        // A whole text's runs (a closed block's) change the pieces only from the first run that is not
        // the one shown: a block highlighted while it streamed keeps every piece it made.
        const qsizetype changed = _shown ? firstDifferentRun(_shown->spans, *outcome.spans) : 0;
        _shown = Shown{code, *outcome.spans, outcome.settled};
        _runsChangedFrom = std::min(_runsChangedFrom, changed);
        return;
    }
    // The runs go on from a line the shown runs reach, in the same text up to there; otherwise the
    // stream starts again from the beginning.
    if (!_shown || from > _shown->settled || from > _shown->code.size() ||
        QStringView(_shown->code).first(from) != QStringView(code).first(from)) {
        if (CodeHighlighter *h = _asked.data()) {
            h->restartStream(this);
            refresh();
        }
        return;
    }
    HighlightSpans &spans = _shown->spans;
    while (!spans.isEmpty() && spans.last().start >= from)
        spans.removeLast();
    if (!spans.isEmpty() && spans.last().start + spans.last().length > from)
        spans.last().length = from - spans.last().start;
    for (const HighlightSpan &span : *outcome.spans) {
        // A run cut where one call ended and the next went on is one run again.
        if (!spans.isEmpty() && spans.last().start + spans.last().length == span.start &&
            spans.last().scopes == span.scopes && span.start == from)
            spans.last().length += span.length;
        else
            spans.append(span);
    }
    _shown->code = code;
    _shown->settled = outcome.settled;
    _runsChangedFrom = std::min(_runsChangedFrom, from);
}

SyntaxTheme CodeHighlight::theme() const
{
    return _document ? _document->syntaxTheme() : SyntaxTheme::atomOneDark();
}

QString CodeHighlight::html() const
{
    if (!_shown)
        return plainRichText(_drawnCode);
    HighlightSpans spans;
    for (const HighlightSpan &span : _shown->spans) {
        if (span.start >= _drawnRuns)
            break;
        spans.append(span);
        spans.last().length = std::min(span.length, _drawnRuns - span.start);
    }
    return highlightedRichText(_drawnCode, spans, _drawnTheme);
}

void CodeHighlight::render()
{
    const SyntaxTheme currentTheme = theme();
    const qsizetype runs = _shown ? commonPrefixLength(_shown->code, _code) : 0;
    const qsizetype same = commonPrefixLength(_drawnCode, _code);
    const bool themeChanged = !(currentTheme == _drawnTheme);
    if (_drawn && same == _code.size() && same == _drawnCode.size() && runs == _drawnRuns &&
        _runsChangedFrom >= _code.size() && !themeChanged)
        return;
    // Runs drawn in a part where they no longer apply, or apply now, change it too.
    const qsizetype from = std::min({same, _runsChangedFrom, runs, _drawnRuns});
    static const HighlightSpans none;
    const int first = _pieces.update(_code, _shown ? _shown->spans : none, runs, from, currentTheme);
    _linesFrom = std::min<qsizetype>(_linesFrom, first);
    if (!_holdLines)
        showLines();
    _drawnCode = _code;
    _drawnRuns = runs;
    _drawnTheme = currentTheme;
    _runsChangedFrom = std::numeric_limits<qsizetype>::max();
    _drawn = true;
    emit htmlChanged();
}

} // namespace rillmark
