#include "render/code_highlight.h"

#include "render/code_highlighter.h"
#include "render/highlight_markup.h"
#include "render/rillmark_document.h"

namespace rillmark {

CodeHighlight::CodeHighlight(QObject *parent) : QObject(parent), _html(plainRichText({})) {}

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

void CodeHighlight::setLanguage(const QString &language)
{
    if (_language == language)
        return;
    _language = language;
    _shown.reset();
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
    if (_language.trimmed().isEmpty() || !h) {
        _shown.reset();
        render();
        return;
    }
    _asked = h;
    if (const auto hit = h->cached(_language, _code)) {
        h->cancel(this);
        onOutcome(_language, _code, *hit);
        return;
    }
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
    if (code != _code) {
        // Runs for an older text: kept only while the text still begins with it and they are newer
        // than what shows; anything else is stale and dropped.
        const bool beginning = _code.startsWith(code) && (!_shown || code.size() > _shown->code.size());
        if (!beginning || !outcome.spans)
            return;
    }
    if (outcome.spans)
        _shown = Shown{code, *outcome.spans};
    else
        _shown.reset();
    render();
}

void CodeHighlight::render()
{
    QString html;
    if (_shown && _code.startsWith(_shown->code)) {
        const SyntaxTheme theme = _document ? _document->syntaxTheme() : SyntaxTheme::atomOneDark();
        html = highlightedRichText(_code, _shown->spans, theme);
    } else {
        _shown.reset();
        html = plainRichText(_code);
    }
    if (html == _html)
        return;
    _html = html;
    emit htmlChanged();
}

} // namespace rillmark
