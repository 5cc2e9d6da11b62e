#pragma once

#include "render/highlight_span.h"
#include "render/rillmark_document.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The highlighted rich text of one code block for its view. Shows plain text until the highlighter's
// runs arrive; a closed block already highlighted shows its runs at once. While a block streams, the
// newest runs for a beginning of its text are shown with the rest plain, so the text is never wrong.
namespace rillmark {

class CodeHighlighter;

struct HighlightOutcome;

class CodeHighlight : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool closed READ closed WRITE setClosed NOTIFY inputChanged FINAL)
    // Gives the syntax theme.
    Q_PROPERTY(rillmark::RillmarkDocument *document READ document WRITE setDocument NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged FINAL)
    // The shown text carries highlight runs.
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY htmlChanged FINAL)

public:
    explicit CodeHighlight(QObject *parent = nullptr);
    ~CodeHighlight() override;

    QString code() const { return _code; }
    void setCode(const QString &code);
    QString language() const { return _language; }
    void setLanguage(const QString &language);
    bool closed() const { return _closed; }
    void setClosed(bool closed);
    RillmarkDocument *document() const { return _document; }
    void setDocument(RillmarkDocument *document);
    QString html() const { return _html; }
    bool highlighted() const { return _shown.has_value(); }

    // Uses this highlighter instead of the shared one (tests).
    void setHighlighter(CodeHighlighter *highlighter);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputChanged();
    void htmlChanged();

private:
    struct Shown {
        QString code;
        HighlightSpans spans;
    };

    CodeHighlighter *highlighter() const;
    void inputTouched();
    void refresh();
    void onOutcome(const QString &language, const QString &code, const HighlightOutcome &outcome);
    void render();

    QString _code;
    QString _language;
    bool _closed = false;
    QPointer<RillmarkDocument> _document;
    QPointer<CodeHighlighter> _highlighter;
    QPointer<CodeHighlighter> _asked; // the highlighter that may still hold a request of ours
    std::optional<Shown> _shown;
    QString _html;
    bool _complete = false;
    bool _refreshQueued = false;
};

} // namespace rillmark
