#pragma once
// PopupPointerShield: keeps a mouse press inside its popup away from the page beneath. Qt hands a
// press that an item of the popup took on to the pointer handlers of every item under it, past the
// popup's overlay, so a handler of the page watched the press and took the drag that followed (a
// text selection of the chat beneath a dialog). While its popup shows, the shield watches the
// window's presses and, for one inside the popup, delivers it with the page's items out of reach;
// the popup's own handlers, and the overlay's, get it as before.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

class PopupPointerShield : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PopupPointerShield(QQuickItem *parent = nullptr);
    ~PopupPointerShield() override;

    // Answers no for every point: the shield is the mask that keeps the page's items out of reach.
    bool contains(const QPointF &point) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watch(QQuickWindow *window);
    // The item of the popup this shield stands in: the overlay's child that holds it.
    QQuickItem *popupItem() const;
    bool deliverShielded(QEvent *event);

    QPointer<QQuickWindow> _window;
};

} // namespace osvara::shared
