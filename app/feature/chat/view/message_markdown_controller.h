#pragma once

#include "feature/chat/view/chat_inline_objects.h"
#include "feature/chat/view/markdown_layout.h"
#include "feature/chat/view/markdown_sanitizer.h"
#include "render/rillmark_document.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::chat {

// The logic behind one chat Markdown view: cleans the text, feeds a growing answer to its document
// as increments (a reset only when the cleaned text stops extending what was fed), settles 200 ms
// after streaming ends, picks the layout (plain, rich link rows, Sources list) and applies the link
// policy. The QML view binds to it and draws.
class MessageMarkdownController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputChanged FINAL)
    // The text read in C++ from a list model's row (its role named textRole, "text" by default)
    // instead of `text`: a growing entry reaches the view without a JavaScript copy per revision.
    // While a model is given, `text` reads the row's text and what is written to it waits.
    Q_PROPERTY(QObject *textModel READ textModel WRITE setTextModel NOTIFY textSourceChanged FINAL)
    Q_PROPERTY(int textRow READ textRow WRITE setTextRow NOTIFY textSourceChanged FINAL)
    Q_PROPERTY(QString textRole READ textRole WRITE setTextRole NOTIFY textSourceChanged FINAL)
    Q_PROPERTY(bool hasText READ hasText NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool isStreaming READ isStreaming WRITE setIsStreaming NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool isUserContent READ isUserContent WRITE setIsUserContent NOTIFY inputChanged FINAL)
    Q_PROPERTY(
        bool showLinkPreviews READ showLinkPreviews WRITE setShowLinkPreviews NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool showRichLinks READ showRichLinks WRITE setShowRichLinks NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool renderImages READ renderImages WRITE setRenderImages NOTIFY inputChanged FINAL)
    // The theme the chips and inline images are drawn for.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputChanged FINAL)
    // The shown row's key: a streamed answer's view that goes away leaves its parse and blocks to the
    // next view made for the same row and text (read when the view is made).
    Q_PROPERTY(QString shareKey READ shareKey WRITE setShareKey NOTIFY inputChanged FINAL)
    Q_PROPERTY(rillmark::RillmarkDocument *document READ document CONSTANT FINAL)
    // Source chips and answer images inside lines, for every Rillmark view of this message.
    Q_PROPERTY(rillmark::InlineObjectSource *inlineObjects READ inlineObjects CONSTANT FINAL)
    Q_PROPERTY(bool hasStream READ hasStream NOTIFY outputChanged FINAL)
    Q_PROPERTY(int streamGeneration READ streamGeneration NOTIFY outputChanged FINAL)
    Q_PROPERTY(bool richLinksReady READ richLinksReady NOTIFY outputChanged FINAL)
    Q_PROPERTY(QString displayText READ displayText NOTIFY outputChanged FINAL)
    Q_PROPERTY(osvara::chat::MarkdownLayout::Value layout READ layout NOTIFY outputChanged FINAL)
    // Rich layout: {link: false, text} and {link: true, url, label, indent}; sources: {url, label}.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY outputChanged FINAL)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY outputChanged FINAL)

public:
    using UrlOpener = std::function<void(const QUrl &)>;

    explicit MessageMarkdownController(QObject *parent = nullptr);
    ~MessageMarkdownController() override;

    void classBegin() override {}
    void componentComplete() override;

    // Opens links in place of the desktop's opener (tests).
    static void setUrlOpener(UrlOpener opener);

    // Opens the link when the policy allows it; returns whether it was handed on.
    Q_INVOKABLE bool openLink(const QString &url);
    // The addresses a tapped answer image opens over, and the index of the tapped one.
    Q_INVOKABLE QStringList imagePreviewUrls(const QString &tapped) const;
    Q_INVOKABLE int imagePreviewIndex(const QString &tapped) const;
    Q_INVOKABLE bool openableUserLink(const QString &url) const;
    Q_INVOKABLE bool isSourceChip(const QString &label, const QString &url) const;

    QString text() const { return _text; }
    void setText(const QString &text);
    QObject *textModel() const { return _textModel; }
    // Anything but a list model reads as no model.
    void setTextModel(QObject *object);
    int textRow() const { return _textRow; }
    void setTextRow(int row);
    QString textRole() const { return _textRole; }
    void setTextRole(const QString &role);
    bool hasText() const { return !_text.isEmpty(); }
    bool isStreaming() const { return _isStreaming; }
    void setIsStreaming(bool on);
    bool isUserContent() const { return _isUserContent; }
    void setIsUserContent(bool on);
    bool showLinkPreviews() const { return _showLinkPreviews; }
    void setShowLinkPreviews(bool on);
    bool showRichLinks() const { return _showRichLinks; }
    void setShowRichLinks(bool on);
    bool renderImages() const { return _renderImages; }
    void setRenderImages(bool on);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    QString shareKey() const { return _shareKey; }
    void setShareKey(const QString &key);
    // Whether this view took its blocks over from one that went away.
    bool tookOver() const { return _tookOver; }

    rillmark::RillmarkDocument *document() { return &_document; }
    rillmark::InlineObjectSource *inlineObjects() { return &_inlineObjects; }
    bool hasStream() const { return _hasStream; }
    int streamGeneration() const { return _document.generation(); }
    bool richLinksReady() const { return _richLinksReady; }
    QString displayText() const { return _displayText; }
    MarkdownLayout::Value layout() const { return _layout; }
    QVariantList segments() const { return _segments; }
    QVariantList sources() const { return _sources; }

    // Applies pending input changes now (they are otherwise applied on the next event-loop turn).
    void flush();
    // While its view waits for a new place nothing is applied (the row it read may have gone); once
    // let go the text source is read again and what waited is applied.
    void setHeld(bool held);
    bool held() const { return _held; }

signals:
    void inputChanged();
    void outputChanged();
    void textSourceChanged();

private:
    void scheduleApply();
    void apply();
    void syncStreamingText(const QString &text);
    void resetStream(const QString &text);
    void computeLayout();
    // Gives the streamed content up to a view of the same row with this text, once this view left
    // its window; null otherwise.
    rillmark::RillmarkDocument::ContentPtr giveUp(const QString &text);
    void offerContent();
    void readTextSource();
    // The text the view shows, from `text` or the model's row.
    void showText(const QString &text);

    // Declared before the document, which refers to it.
    ChatInlineObjects _inlineObjects;
    rillmark::RillmarkDocument _document;
    MarkdownSanitizer _sanitizer;
    QString _text;
    QString _ownText; // written to `text`, shown while no model is given
    QPointer<QAbstractItemModel> _textModel;
    int _textRoleId = -1;
    QMetaObject::Connection _textModelChanged;
    QMetaObject::Connection _textModelReset;
    int _textRow = -1;
    QString _textRole = QStringLiteral("text");
    bool _isStreaming = false;
    bool _isUserContent = false;
    bool _showLinkPreviews = false;
    bool _showRichLinks = true;
    bool _renderImages = true;
    bool _dark = true;
    QString _shareKey;
    bool _tookOver = false;
    bool _gaveUp = false;
    bool _completed = false;
    bool _wasStreaming = false;
    bool _hasStream = false;
    bool _streamOpen = false;
    bool _richLinksReady = false;
    bool _applyPending = false;
    bool _held = false;
    QString _streamedText;
    QString _displayText;
    MarkdownLayout::Value _layout = MarkdownLayout::Plain;
    QVariantList _segments;
    QVariantList _sources;
    QTimer _applyTimer;
    QTimer _settleTimer;
};

} // namespace osvara::chat
