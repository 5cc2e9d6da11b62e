/*
 * Converts between the composer's raw text, where an agent is one token character, and a rich text
 * document, where it is one inline image. setRawText writes the images and stores the token in
 * each image's format; rawText reads it back from there, so the picture's address is not needed to
 * find the agent. A chip takes one position on both sides, which lets the selection methods use
 * document offsets directly on the raw text. Edits made here run with _replacing set, so that
 * listeners can tell them from typing.
 */
#include "feature/chat/view/mention_text_document.h"

#include "feature/chat/view/inline_object_painter.h"
#include "feature/chat/view/mention_chip_image_provider.h"
#include "feature/chat/view/mention_chip_painter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// The chip's format property that names its token.
constexpr int tokenProperty = QTextFormat::UserProperty + 71;

} // namespace

void MentionTextDocument::setDocument(QQuickTextDocument *document)
{
    if (_document == document)
        return;
    _document = document;
    // The provider goes onto the engine of the document's parent where there is one, as the chips'
    // addresses are looked up on the engine that shows the field.
    if (document)
        MentionChipImageProvider::install(qmlEngine(document->parent()) ? qmlEngine(document->parent())
                                                                        : qmlEngine(this));
    emit documentChanged();
}

// Null when the composer is gone or is not a MentionChipSource; tokens then stay plain characters,
// and a selection is passed on unchanged.
const MentionChipSource *MentionTextDocument::source() const
{
    return qobject_cast<MentionChipSource *>(_composer.data());
}

void MentionTextDocument::setComposer(QObject *composer)
{
    if (_composer == composer)
        return;
    _composer = composer;
    emit composerChanged();
}

void MentionTextDocument::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    emit darkChanged();
    QTextDocument *doc = _document ? _document->textDocument() : nullptr;
    if (!doc)
        return;
    // The chips keep their places and tokens; only their pictures' addresses name the new theme.
    struct Chip {
        int position;
        int length;
        QTextImageFormat format;
    };
    // Gathered first and changed afterwards, because a format change can regroup the fragments
    // being walked. The edit keeps the text's length, so the stored positions stay right.
    QList<Chip> chips;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && format.property(tokenProperty).isValid())
                chips.append({fragment.position(), fragment.length(), format.toImageFormat()});
        }
    if (chips.isEmpty())
        return;
    _replacing = true;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (Chip &chip : chips) {
        chip.format.setName(MentionChipImageProvider::sourceInTheme(chip.format.name(), dark));
        cursor.setPosition(chip.position);
        cursor.setPosition(chip.position + chip.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(chip.format);
    }
    cursor.endEditBlock();
    // Cleared after the edit block ends, since the document reports its changes at that point.
    _replacing = false;
}

// Walks the blocks and joins them with a line feed, so an index in the result is also a position
// in the document. An image without a token keeps its object replacement character.
QString MentionTextDocument::rawText() const
{
    QTextDocument *doc = _document ? _document->textDocument() : nullptr;
    if (!doc)
        return QString();
    QString out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            out += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            const QTextCharFormat format = fragment.charFormat();
            const QVariant token = format.property(tokenProperty);
            if (format.isImageFormat() && token.isValid()) {
                // One fragment may hold several chips of the same agent.
                const QChar mark(char16_t(token.toUInt()));
                // Neighbouring images with equal formats merge into one fragment: two chips of one
                // agent arrive as two replacement characters and become two tokens.
                for (const QChar c : text)
                    out += c == QChar::ObjectReplacementCharacter ? mark : c;
            } else {
                out += text;
            }
        }
    }
    return out;
}

// Clears the document and rebuilds it in one edit block, which makes one undo step. Ordinary
// characters gather in a run that is written when a chip or the end comes: "hi ", a token and "!"
// become text, image, text. Without a document nothing happens.
void MentionTextDocument::setRawText(const QString &raw)
{
    QTextDocument *doc = _document ? _document->textDocument() : nullptr;
    if (!doc)
        return;
    _replacing = true;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Passed with each run, so that text after a chip does not take on the image's format and
    // token.
    const QTextCharFormat plain = cursor.charFormat();
    QString run;
    const double ratio = InlineObjectPainter::deviceRatio();
    const MentionChipSource *chips = source();
    for (const QChar c : raw) {
        const QString name = chips ? chips->mentionName(c.unicode()) : QString();
        if (name.isEmpty()) {
            run += c;
            continue;
        }
        if (!run.isEmpty()) {
            cursor.insertText(run, plain);
            run.clear();
        }
        QTextImageFormat chip;
        const QSizeF size = MentionChipPainter::size(name);
        // The address holds the device ratio for a sharp picture, while the width and height below
        // stay in logical pixels.
        chip.setName(MentionChipImageProvider::source(name, chips->mentionLogo(c.unicode()), ratio, _dark));
        chip.setWidth(size.width());
        chip.setHeight(size.height());
        chip.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        chip.setProperty(tokenProperty, uint(c.unicode()));
        chip.setToolTip(u"@"_s + name);
        cursor.insertImage(chip);
        cursor.setCharFormat(plain);
    }
    if (!run.isEmpty())
        cursor.insertText(run, plain);
    cursor.endEditBlock();
    _replacing = false;
}

QString MentionTextDocument::plainSelection(int start, int end) const
{
    const QString raw = rawText();
    // The ends may come in either order and may lie outside the text: 5 and 2 select [2, 5).
    const int from = std::clamp(std::min(start, end), 0, int(raw.size()));
    const int to = std::clamp(std::max(start, end), 0, int(raw.size()));
    const QString slice = raw.mid(from, to - from);
    const MentionChipSource *chips = source();
    return chips ? chips->plainTextOf(slice) : slice;
}

bool MentionTextDocument::copySelection(int start, int end) const
{
    const QString raw = rawText();
    const int from = std::clamp(std::min(start, end), 0, int(raw.size()));
    const int to = std::clamp(std::max(start, end), 0, int(raw.size()));
    const QString slice = raw.mid(from, to - from);
    const MentionChipSource *chips = source();
    const QString plain = chips ? chips->plainTextOf(slice) : slice;
    // Equal texts mean that no token was expanded; the clipboard is left alone and the caller
    // copies.
    if (plain == slice)
        return false;
    QGuiApplication::clipboard()->setText(plain);
    return true;
}

} // namespace osvara::chat
