#pragma once
// MarkdownViewHost: the place of one answer's Markdown view (MessageMarkdownContent) in a row of the
// chat. The view is not made with its place: when the place leaves its window (a work summary closing
// at the turn's end), the view waits in MarkdownHandover under the row's key, and the next place of
// that key (the answer's own bubble) takes it over as it is, with its parse, its made blocks and
// their laid-out text, instead of making them again in one frame.
#include "feature/chat/view/message_markdown_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class MarkdownViewHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The row's key: a view waiting under it is taken over.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged FINAL)
    // The view's object name while it is here.
    Q_PROPERTY(QString viewName READ viewName WRITE setViewName NOTIFY viewNameChanged FINAL)
    // Handed to the view (see MessageMarkdownContent).
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QObject *textModel READ textModel WRITE setTextModel NOTIFY textModelChanged FINAL)
    Q_PROPERTY(int textRow READ textRow WRITE setTextRow NOTIFY textRowChanged FINAL)
    Q_PROPERTY(bool isStreaming READ isStreaming WRITE setIsStreaming NOTIFY isStreamingChanged FINAL)
    Q_PROPERTY(qreal visibleTop READ visibleTop WRITE setVisibleTop NOTIFY visibleTopChanged FINAL)
    Q_PROPERTY(
        qreal visibleBottom READ visibleBottom WRITE setVisibleBottom NOTIFY visibleBottomChanged FINAL)
    Q_PROPERTY(QQuickItem *view READ view NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged FINAL)

public:
    explicit MarkdownViewHost(QQuickItem *parent = nullptr);
    ~MarkdownViewHost() override;

    QString key() const { return _key; }
    void setKey(const QString &key);
    QString viewName() const { return _viewName; }
    void setViewName(const QString &name);
    QString text() const { return _text; }
    void setText(const QString &text);
    QObject *textModel() const { return _textModel; }
    void setTextModel(QObject *model);
    int textRow() const { return _textRow; }
    void setTextRow(int row);
    bool isStreaming() const { return _isStreaming; }
    void setIsStreaming(bool on);
    qreal visibleTop() const { return _visibleTop; }
    void setVisibleTop(qreal top);
    qreal visibleBottom() const { return _visibleBottom; }
    void setVisibleBottom(qreal bottom);
    QQuickItem *view() const { return _view; }
    MessageMarkdownController *markdown() const { return _markdown; }
    bool hasText() const { return _hasText; }

signals:
    void keyChanged();
    void viewNameChanged();
    void textChanged();
    void textModelChanged();
    void textRowChanged();
    void isStreamingChanged();
    void visibleTopChanged();
    void visibleBottomChanged();
    void viewChanged();
    void hasTextChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // A waiting view of the key, else a new one; placed here and given this place's inputs.
    void place();
    QQuickItem *makeView();
    // Leaves the view waiting for the next place of the key (or deletes it without a key).
    void release();
    void forward(const char *name, const QVariant &value);
    void giveInputs();
    // Told only when it changes: the view's other inputs change with the row's visibility.
    void readHasText();

    QString _key;
    QString _viewName;
    QString _text;
    QPointer<QObject> _textModel;
    int _textRow = -1;
    bool _isStreaming = false;
    qreal _visibleTop = -1e9;
    qreal _visibleBottom = 1e9;
    QPointer<QQuickWindow> _window; // the last window this place was in
    QPointer<QQuickItem> _view;
    QPointer<MessageMarkdownController> _markdown;
    QMetaObject::Connection _heightConnection;
    QMetaObject::Connection _hasTextConnection;
    bool _hasText = false;
};

} // namespace osvara::chat
