#pragma once
// MentionTextDocument: the composer field's agent chips. The composer's text holds each agent as one
// private-use character; the field's document holds a picture in its place (one character too, so
// offsets agree), drawn by MentionChipPainter and served by an image provider. It reads the field's
// text back with the tokens, writes a text from the composer into the document, and copies a
// selection as it is sent ("@" and the agent id). The input method composes in the field as usual.
// Its composer is any controller that is a MentionChipSource (the chat's composer, the task editor).
#include "feature/chat/controller/composer_mini_app/mention_chip_source.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class MentionTextDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    Q_PROPERTY(QObject *composer READ composer WRITE setComposer NOTIFY composerChanged FINAL)
    // The theme the chips are drawn in; a change redraws the chips already in the field.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    static constexpr auto providerId = "osvaramention";

    using QObject::QObject;

    QQuickTextDocument *document() const { return _document; }
    void setDocument(QQuickTextDocument *document);
    QObject *composer() const { return _composer; }
    void setComposer(QObject *composer);
    bool dark() const { return _dark; }
    void setDark(bool dark);

    // The field's text with every chip as its token character.
    Q_INVOKABLE QString rawText() const;
    // Replaces the field's content: tokens become chips, everything else text.
    Q_INVOKABLE void setRawText(const QString &raw);
    // The selection [start, end) as it is sent: tokens as "@" and the agent id.
    Q_INVOKABLE QString plainSelection(int start, int end) const;
    // Puts the plain selection on the clipboard when it holds a chip; false otherwise (the field
    // copies itself).
    Q_INVOKABLE bool copySelection(int start, int end) const;
    // True while setRawText rebuilds the document.
    Q_INVOKABLE bool replacing() const { return _replacing; }

signals:
    void documentChanged();
    void composerChanged();
    void darkChanged();

private:
    QPointer<QQuickTextDocument> _document;
    const MentionChipSource *source() const;

    QPointer<QObject> _composer;
    bool _replacing = false;
    bool _dark = true;
};

} // namespace osvara::chat
