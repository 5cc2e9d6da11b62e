#include "shared/popup_pointer_shield.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace osvara::shared {

namespace {

bool isOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

// A page item and what it had before the shielded delivery.
struct Shielded {
    QPointer<QQuickItem> item;
    bool clip = false;
    QPointer<QObject> mask;
};

} // namespace

PopupPointerShield::PopupPointerShield(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

PopupPointerShield::~PopupPointerShield()
{
    watch(nullptr);
}

bool PopupPointerShield::contains(const QPointF &) const
{
    return false;
}

void PopupPointerShield::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watch(value.window);
    QQuickItem::itemChange(change, value);
}

void PopupPointerShield::watch(QQuickWindow *window)
{
    if (_window == window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

QQuickItem *PopupPointerShield::popupItem() const
{
    QQuickItem *item = parentItem();
    while (item && item->parentItem() && !isOverlay(item->parentItem()))
        item = item->parentItem();
    return item && item->parentItem() ? item : nullptr;
}

bool PopupPointerShield::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
        return false;
    QQuickItem *popup = popupItem();
    if (!popup || !popup->isVisible())
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    if (!popup->contains(popup->mapFromScene(press->scenePosition())))
        return false;
    return deliverShielded(event);
}

bool PopupPointerShield::deliverShielded(QEvent *event)
{
    // A clipping item whose mask takes no point is passed over with all it holds, so the press
    // reaches the overlay (the popups) alone. Nothing is drawn meanwhile: it is all undone before
    // this returns.
    QList<Shielded> shielded;
    for (QQuickItem *item : _window->contentItem()->childItems()) {
        if (isOverlay(item))
            continue;
        shielded.append({item, item->clip(), item->containmentMask()});
        item->setClip(true);
        item->setContainmentMask(this);
    }
    // The window's own handler, not sendEvent, which would run this filter again.
    static_cast<QObject *>(_window.data())->event(event);
    for (const Shielded &s : std::as_const(shielded)) {
        if (!s.item)
            continue;
        s.item->setContainmentMask(s.mask);
        s.item->setClip(s.clip);
    }
    return true;
}

} // namespace osvara::shared
