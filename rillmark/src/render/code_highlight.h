#pragma once

#include "render/block_text_source.h"
#include "render/code_lines_model.h"
#include "render/highlight_span.h"
#include "render/rich_text_lines.h"
#include "render/rillmark_document.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <limits>

// The highlighted rich text of one code block for its view, in pieces of a few lines (`lines`). Shows
// plain text until the highlighter's runs arrive; a closed block already highlighted shows its runs at
// once. While a block streams, the highlighter sends the runs of its changed lines only, which join
// the runs shown; runs show as far as the text is still the one they were made for, the rest plain, so
// the text is never wrong. Only the pieces from the first changed line or run on are made again. The
// view (`lines`) is given a streaming block's changed pieces when their runs arrive, or when the next
// text comes first, so a chunk is laid out once, already coloured.
namespace rillmark {

class CodeHighlighter;

struct HighlightOutcome;

class CodeHighlight : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputChanged FINAL)
    // The code as the document gives it, read here as it changes in place of `code`: a growing
    // block's text does not pass through the script engine with every chunk.
    Q_PROPERTY(
        rillmark::BlockTextSource *codeSource READ codeSource WRITE setCodeSource NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool closed READ closed WRITE setClosed NOTIFY inputChanged FINAL)
    // Gives the syntax theme.
    Q_PROPERTY(rillmark::RillmarkDocument *document READ document WRITE setDocument NOTIFY inputChanged FINAL)
    // The whole rich text the pieces show (made when read).
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged FINAL)
    // The rich text in pieces, one Text each.
    Q_PROPERTY(rillmark::CodeLinesModel *lines READ lines CONSTANT FINAL)
    // The shown text carries highlight runs.
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY htmlChanged FINAL)

public:
    explicit CodeHighlight(QObject *parent = nullptr);
    ~CodeHighlight() override;

    QString code() const { return _code; }
    void setCode(const QString &code);
    BlockTextSource *codeSource() const { return _codeSource; }
    void setCodeSource(BlockTextSource *source);
    bool hasCode() const { return !_code.isEmpty(); }
    QString language() const { return _language; }
    void setLanguage(const QString &language);
    bool closed() const { return _closed; }
    void setClosed(bool closed);
    RillmarkDocument *document() const { return _document; }
    void setDocument(RillmarkDocument *document);
    QString html() const;
    CodeLinesModel *lines() { return &_lines; }
    // The pieces as last made (tests: which of them a change made again).
    const CodeRichTextPieces &pieces() const { return _pieces; }
    bool highlighted() const { return _drawnRuns > 0; }

    // Uses this highlighter instead of the shared one (tests).
    void setHighlighter(CodeHighlighter *highlighter);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputChanged();
    void htmlChanged();

private:
    struct Shown {
        QString code; // the text the runs were made for
        HighlightSpans spans;
        qsizetype settled = 0; // the stream goes on from a line end before this
    };

    CodeHighlighter *highlighter() const;
    void readCodeSource();
    void inputTouched();
    void refresh();
    void onOutcome(const QString &language, const QString &code, const HighlightOutcome &outcome);
    void render();
    void merge(const QString &code, const HighlightOutcome &outcome);
    SyntaxTheme theme() const;
    // Gives the view the pieces made since it was last given them.
    void showLines();

    QString _code;
    QPointer<BlockTextSource> _codeSource;
    QString _language;
    bool _closed = false;
    QPointer<RillmarkDocument> _document;
    QPointer<CodeHighlighter> _highlighter;
    QPointer<CodeHighlighter> _asked; // the highlighter that may still hold a request of ours
    std::optional<Shown> _shown;
    CodeLinesModel _lines;
    CodeRichTextPieces _pieces{CodeLinesModel::kDefaultLinesPerPiece};
    QString _drawnCode;             // the text the pieces show
    qsizetype _drawnRuns = 0;       // how far runs are drawn in it
    qsizetype _runsChangedFrom = 0; // the first unit whose runs changed since the pieces were made
    static constexpr qsizetype kLinesShown = std::numeric_limits<qsizetype>::max();
    qsizetype _linesFrom = kLinesShown; // the first piece made again that the view was not given yet
    bool _holdLines = false;            // the view waits for the runs of the text asked for
    SyntaxTheme _drawnTheme;
    bool _drawn = false;
    bool _complete = false;
    bool _refreshQueued = false;
};

} // namespace rillmark
