#pragma once
// UserMentionDocument: a sent message's text with its agent mentions, for a read-only TextEdit. The
// text goes into the edit's document as written, each mention as one empty picture of its chip's
// width, so Qt's layout wraps the chips with the words; the view lays a MiniAppInlineMention over
// every picture from `chips` (x, the line's baseline and the width, in the document's coordinates).
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace osvara::chat {

class UserMentionDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    // The message's parts ({text} or {text, packId, name, logoUrl} of a mention), as UserMessageView gives
    // them.
    Q_PROPERTY(QVariantList parts READ parts WRITE setParts NOTIFY partsChanged FINAL)
    // One {x, baseline, width, name, logoUrl, packId} per mention, in text order.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged FINAL)
public:
    static constexpr double chipMaxWidth = 180;
    static constexpr double chipHeight = 20;
    static constexpr double sideSpace = 2;
    static constexpr int lineHeightPercent = 150;

    using QObject::QObject;

    QQuickTextDocument *document() const { return _document; }
    void setDocument(QQuickTextDocument *document);
    QVariantList parts() const { return _parts; }
    void setParts(const QVariantList &parts);
    QVariantList chips() const;

    // A chip's width without its side space: the logo, the gap and the name, at most 180.
    static double chipWidth(const QString &name);
    // The height of the first `lines` lines (all of them when there are fewer).
    Q_INVOKABLE double heightOfLines(int lines) const;

signals:
    void documentChanged();
    void partsChanged();
    void chipsChanged();

private:
    QTextDocument *textDocument() const;
    void scheduleRebuild();
    void rebuild();
    void watchLayout();

    QPointer<QQuickTextDocument> _document;
    QVariantList _parts;
    QMetaObject::Connection _layoutSize;
    QMetaObject::Connection _layoutUpdate;
    bool _rebuildQueued = false;
};

} // namespace osvara::chat
