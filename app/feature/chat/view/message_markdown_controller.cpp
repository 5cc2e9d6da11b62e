/*
 * Turns a message's inputs into what its Markdown view shows: a parsed document that grows while
 * the answer streams, and a layout of text, link and source parts once it has settled. Setters
 * only store a value and schedule apply(), which cleans the text, feeds the document and
 * recomputes the layout. The text comes from setText or, while a model is given, from one of its
 * rows. Under a share key a half-streamed document can pass to another controller through
 * MarkdownHandover instead of being parsed again. Once its content is given up, a controller
 * applies no more updates.
 */
#include "feature/chat/view/message_markdown_controller.h"

#include "feature/chat/view/chat_inline_image_provider.h"
#include "feature/chat/view/growing_text.h"
#include "feature/chat/view/markdown_handover.h"
#include "feature/chat/view/markdown_text.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

MessageMarkdownController::UrlOpener &urlOpener()
{
    static MessageMarkdownController::UrlOpener opener = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
    return opener;
}

QString trimStart(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

} // namespace

MessageMarkdownController::MessageMarkdownController(QObject *parent) : QObject(parent)
{
    _applyTimer.setSingleShot(true);
    // Zero waits for the next turn of the event loop, so setters called together lead to one
    // apply().
    _applyTimer.setInterval(0);
    connect(&_applyTimer, &QTimer::timeout, this, &MessageMarkdownController::apply);
    _settleTimer.setSingleShot(true);
    // Links keep their plain form for 200 ms after streaming ends; the layout then changes once.
    _settleTimer.setInterval(200);
    connect(&_settleTimer, &QTimer::timeout, this, [this] {
        _richLinksReady = true;
        computeLayout();
        emit outputChanged();
    });
    _document.setAnimate(true);
    // The chat's views lay a cover over the newest words: a tick of their fade lays out no text.
    _document.setRevealCovers(true);
    _document.setInlineObjects(&_inlineObjects);
    // Both objects are members of this one, so the QML engine must not take ownership and delete
    // them.
    QQmlEngine::setObjectOwnership(&_inlineObjects, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&_document, QQmlEngine::CppOwnership);
}

MessageMarkdownController::~MessageMarkdownController()
{
    _applyTimer.stop();
    _settleTimer.stop();
    // The offer holds a callback into this object, so it has to go before the object does.
    MarkdownHandover::shared().withdraw(this);
    // Only an unfinished stream with some text is left behind, and not one that giveUp has already
    // handed over.
    if (!_gaveUp && !_shareKey.isEmpty() && _hasStream && _streamOpen && !_document.text().isEmpty()) {
        // Its views go with it: they are not told.
        _document.blockSignals(true);
        MarkdownHandover::shared().leave(_shareKey, _document.takeContent());
    }
}

// Replaces the opener shared by all controllers; an empty one restores the desktop's.
void MessageMarkdownController::setUrlOpener(UrlOpener opener)
{
    urlOpener() =
        opener ? std::move(opener) : UrlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); });
}

// The first full pass, run directly instead of through the timer, because setters do not schedule
// anything before _completed is set. A streaming message adopts waiting content or starts a new
// stream. A finished message with nothing to adopt leaves the document unfed and shows its cleaned
// text.
void MessageMarkdownController::componentComplete()
{
    ChatInlineImageProvider::install(qmlEngine(this));
    _completed = true;
    // A message that is already finished gets its link layout at once, without the settling delay.
    _richLinksReady = !_isStreaming;
    _wasStreaming = _isStreaming;
    _displayText = _sanitizer.clean(_text, _isStreaming);
    if (!_shareKey.isEmpty() && !_displayText.isEmpty())
        _tookOver = _document.adoptContent(MarkdownHandover::shared().take(_shareKey, _displayText));
    if (_tookOver) {
        // The streamed answer goes on from what its last view had parsed.
        _hasStream = true;
        _streamOpen = _document.streaming();
        // The adopted text is the base to compare with: if "Hello" was parsed and the message is
        // now "Hello wor", just " wor" is appended.
        _streamedText = _document.text();
        syncStreamingText(_displayText);
        // The answer ended while its content was changing hands, so the adopted stream is closed
        // here.
        if (!_isStreaming) {
            _document.finish();
            _streamOpen = false;
        }
    } else if (_isStreaming) {
        resetStream(_displayText);
    }
    _applyPending = false;
    _applyTimer.stop();
    computeLayout();
    offerContent();
    emit outputChanged();
}

// Run again whenever the key changes. Without a key, or after giving up, there must be no offer
// left under this controller.
void MessageMarkdownController::offerContent()
{
    if (_shareKey.isEmpty() || _gaveUp)
        MarkdownHandover::shared().withdraw(this);
    else
        MarkdownHandover::shared().offer(_shareKey, this,
                                         [this](const QString &text) { return giveUp(text); });
}

// Called by the handover when another controller wants this content for its text. Returns nothing
// unless the stream is open, its parsed text is a prefix of the wanted one, and the parent item
// has left its window; a view still on screen keeps its document.
rillmark::RillmarkDocument::ContentPtr MessageMarkdownController::giveUp(const QString &text)
{
    const auto *item = qobject_cast<const QQuickItem *>(parent());
    if (_gaveUp || !_hasStream || !_streamOpen || _document.text().isEmpty() ||
        !text.startsWith(_document.text()) || (item && item->window()))
        return {};
    // The view is on its way out: it keeps its layout and is not fed again.
    _gaveUp = true;
    _applyTimer.stop();
    _settleTimer.stop();
    MarkdownHandover::shared().withdraw(this);
    return _document.takeContent();
}

// Expects the setter's parameter to be called value and returns from the setter when nothing
// changes. Lines written before it therefore run for an equal value too.
#define MARKDOWN_SETTER(field)                                                                               \
    if ((field) == value)                                                                                    \
        return;                                                                                              \
    (field) = value;                                                                                         \
    emit inputChanged();                                                                                     \
    scheduleApply();

void MessageMarkdownController::setText(const QString &value)
{
    // Kept even while a model is in charge, so that readTextSource can return to it when the model
    // is taken away.
    _ownText = value;
    // A model's row, while one is given, is what the view shows.
    if (_textModel)
        return;
    MARKDOWN_SETTER(_text)
}

void MessageMarkdownController::showText(const QString &value)
{
    MARKDOWN_SETTER(_text)
}
void MessageMarkdownController::setTextModel(QObject *object)
{
    // An object that is not an item model counts as none, and the view falls back to its own text.
    auto *model = qobject_cast<QAbstractItemModel *>(object);
    if (_textModel == model)
        return;
    disconnect(_textModelChanged);
    disconnect(_textModelReset);
    _textModel = model;
    if (model) {
        _textModelChanged =
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                        if (_textRow < from.row() || _textRow > to.row())
                            return;
                        // An empty role list means that any role may have changed.
                        if (roles.isEmpty() || roles.contains(_textRoleId))
                            readTextSource();
                    });
        _textModelReset =
            connect(model, &QAbstractItemModel::modelReset, this, &MessageMarkdownController::readTextSource);
    }
    emit textSourceChanged();
    readTextSource();
}

void MessageMarkdownController::setTextRow(int row)
{
    if (_textRow == row)
        return;
    _textRow = row;
    emit textSourceChanged();
    readTextSource();
}

void MessageMarkdownController::setTextRole(const QString &role)
{
    if (_textRole == role)
        return;
    _textRole = role;
    emit textSourceChanged();
    readTextSource();
}

// Also finds the role's number again, since a new model or a reset may number its roles
// differently. An unknown role or a row outside the model shows an empty text.
void MessageMarkdownController::readTextSource()
{
    if (!_textModel) {
        _textRoleId = -1;
        showText(_ownText);
        return;
    }
    _textRoleId = _textModel->roleNames().key(_textRole.toUtf8(), -1);
    const QModelIndex at = _textModel->index(_textRow, 0);
    showText(_textRoleId >= 0 && at.isValid() ? _textModel->data(at, _textRoleId).toString() : QString());
}

void MessageMarkdownController::setIsStreaming(bool value)
{
    MARKDOWN_SETTER(_isStreaming)
}
void MessageMarkdownController::setIsUserContent(bool value)
{
    _inlineObjects.setUserContent(value);
    MARKDOWN_SETTER(_isUserContent)
}
void MessageMarkdownController::setShowLinkPreviews(bool value)
{
    MARKDOWN_SETTER(_showLinkPreviews)
}
void MessageMarkdownController::setShowRichLinks(bool value)
{
    MARKDOWN_SETTER(_showRichLinks)
}
void MessageMarkdownController::setShareKey(const QString &value)
{
    // A new key changes where the content is offered, not what is shown, so no apply() is
    // scheduled.
    if (_completed && value != _shareKey) {
        _shareKey = value;
        offerContent();
        emit inputChanged();
        return;
    }
    MARKDOWN_SETTER(_shareKey)
}
void MessageMarkdownController::setRenderImages(bool value)
{
    _inlineObjects.setRenderImages(value);
    MARKDOWN_SETTER(_renderImages)
}
#undef MARKDOWN_SETTER

void MessageMarkdownController::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    // Only the pictures change: the inline objects announce their new addresses.
    _inlineObjects.setDark(dark);
    emit inputChanged();
}

void MessageMarkdownController::scheduleApply()
{
    if (!_completed || _applyPending)
        return;
    // Text and streaming flag often change together: apply them as one update.
    _applyPending = true;
    // While held, the update stays pending without a timer; setHeld(false) starts it.
    if (!_held)
        _applyTimer.start();
}

void MessageMarkdownController::setHeld(bool held)
{
    if (_held == held)
        return;
    _held = held;
    if (held) {
        _applyTimer.stop();
        return;
    }
    // Reads the row afresh on release. This may schedule an update itself, but one already pending
    // from the hold is not restarted by scheduleApply, hence the start below.
    readTextSource();
    if (_applyPending)
        _applyTimer.start();
}

// Brings the output up to date without waiting for the timer. A held controller keeps its update
// pending.
void MessageMarkdownController::flush()
{
    if (_applyPending && !_held)
        apply();
    _document.flush();
}

// Acts on the change of the streaming flag as well as on its value. While streaming, the document
// is fed; on the update that ends it, the last text is fed and the document is finished; later
// updates change only the display text and layout.
void MessageMarkdownController::apply()
{
    _applyPending = false;
    _applyTimer.stop();
    if (_gaveUp)
        return;
    // One cleaning per update, line by line over what the previous update did not see yet.
    const QString cleaned = _sanitizer.clean(_text, _isStreaming);
    if (_isStreaming) {
        if (!_wasStreaming) {
            // A stream that resumes within the 200 ms cancels the pending switch to the link
            // layout.
            _settleTimer.stop();
            _richLinksReady = false;
        }
        syncStreamingText(cleaned);
    } else if (_wasStreaming) {
        _settleTimer.start();
        syncStreamingText(cleaned);
        _document.finish();
        _streamOpen = false;
    }
    // Stored after the branches above, which compare it with the new flag.
    _wasStreaming = _isStreaming;
    _displayText = cleaned;
    computeLayout();
    emit outputChanged();
}

// Feeds the document only the new tail: from "Hel" to "Hello" it appends "lo". If earlier text
// changed, as from "Hello" to "Help", or if no stream is open, parsing starts over.
void MessageMarkdownController::syncStreamingText(const QString &text)
{
    if (!_hasStream || !_streamOpen) {
        resetStream(text);
        return;
    }
    if (text == _streamedText) {
        _streamedText = text;
        return;
    }
    if (extendsText(text, _streamedText)) {
        _document.append(text.sliced(_streamedText.size()));
        _streamedText = text;
        return;
    }
    resetStream(text);
}

void MessageMarkdownController::resetStream(const QString &text)
{
    // A fresh document that is still open and empty needs no restart; one that was used or
    // finished does.
    if (_hasStream || !_document.text().isEmpty() || !_document.streaming())
        _document.restart();
    _hasStream = true;
    _streamOpen = true;
    _streamedText = text;
    _document.append(text);
}

// Picks one layout: sources if link preview targets are found, otherwise rich if some links stand
// alone, otherwise plain. It stays plain while streaming and until the settling delay is over. The
// parts are built in locals, so the ones left from the previous layout are replaced even when the
// new lists are empty.
void MessageMarkdownController::computeLayout()
{
    MarkdownLayout::Value layout = MarkdownLayout::Plain;
    QVariantList segments;
    QVariantList sources;
    if (!_isStreaming && _richLinksReady) {
        const auto targets =
            _showLinkPreviews ? extractLinkPreviewTargets(_displayText) : QList<LinkPreviewTarget>();
        if (!targets.isEmpty()) {
            layout = MarkdownLayout::Sources;
            for (const LinkPreviewTarget &t : targets)
                sources << QVariantMap{{u"url"_s, t.url}, {u"label"_s, t.label.value_or(QString())}};
        } else if (_showRichLinks) {
            const auto blocks = extractStandaloneLinkBlocks(_displayText);
            if (!blocks.isEmpty()) {
                layout = MarkdownLayout::Rich;
                qsizetype cursor = 0;
                for (const StandaloneLinkBlock &b : blocks) {
                    // With 40 characters and a link block at [10, 30), the text before is the
                    // first 10 and the rest the last 10. A gap of white space between two links
                    // makes no text part.
                    const QString before = trimEnd(_displayText.mid(cursor, b.start - cursor));
                    if (!before.isEmpty())
                        segments << QVariantMap{{u"link"_s, false}, {u"text"_s, before}};
                    segments << QVariantMap{{u"link"_s, true},
                                            {u"url"_s, b.url},
                                            {u"label"_s, b.label.value_or(QString())},
                                            {u"indent"_s, b.indent}};
                    cursor = b.end;
                }
                const QString rest = trimStart(_displayText.mid(cursor));
                if (!rest.isEmpty())
                    segments << QVariantMap{{u"link"_s, false}, {u"text"_s, rest}};
            }
        }
    }
    _layout = layout;
    _segments = segments;
    _sources = sources;
}

// The address is parsed strictly and must pass the check for its kind of content, the user's or
// the answer's. Otherwise nothing opens and the caller gets false.
bool MessageMarkdownController::openLink(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const bool safe = _isUserContent ? isSafeUserLink(parsed) : isSafeAnswerLink(parsed);
    if (!safe)
        return false;
    urlOpener()(outgoingLink(parsed));
    return true;
}

QStringList MessageMarkdownController::imagePreviewUrls(const QString &tapped) const
{
    const QStringList urls = markdownImageUrls(_displayText);
    // A tapped picture that the Markdown scan did not find can still be shown, as a list of one.
    return urls.isEmpty() ? QStringList{tapped} : urls;
}

int MessageMarkdownController::imagePreviewIndex(const QString &tapped) const
{
    const QStringList urls = imagePreviewUrls(tapped);
    // An address missing from the list gives -1, which becomes the first picture.
    return std::max(0, int(urls.indexOf(tapped)));
}

bool MessageMarkdownController::openableUserLink(const QString &url) const
{
    return isSafeUserLink(QUrl(url, QUrl::StrictMode));
}

bool MessageMarkdownController::isSourceChip(const QString &label, const QString &url) const
{
    // The user's own messages do not show source chips, whatever the label says.
    return !_isUserContent && isSourceCitation(label, QUrl(url, QUrl::StrictMode));
}

} // namespace osvara::chat
