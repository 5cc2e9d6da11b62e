/*
 * Looks up attachment services and the image preview by walking from a view up through the objects
 * that hold it, then to its engine. Each object's values live in one child object, which both QML
 * and C++ reach through of(). nearest() does the walk for both lookups and is told which value to
 * take, so an object that sets only a preview does not hide services set further up.
 */
#include "feature/chat/controller/attachment/attachment_services.h"

#include "feature/chat/controller/attachment/message_image_preview.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <QVariant>

namespace osvara::chat {

namespace {

// A deeper search would find values set on some descendant, which do not apply to this object.
AttachmentServices *scopeOf(const QObject *object)
{
    return object->findChild<AttachmentServices *>(QString(), Qt::FindDirectChildrenOnly);
}

// An item's and a popup's "parent" is where they are shown; a popup's own items stand where it
// was declared, not in the window's overlay.
const QObject *above(const QObject *object)
{
    QObject *owner = object->parent();
    if (owner && owner->inherits("QQuickPopup"))
        return owner;
    const QMetaObject *meta = object->metaObject();
    // An item's visual parent can differ from its QObject parent. It is read by property name, and
    // a null one falls back to the owner.
    if (const int index = meta->indexOfProperty("parent"); index >= 0) {
        if (QObject *shown = meta->property(index).read(object).value<QObject *>())
            return shown;
    }
    return owner;
}

template <typename Found> Found nearest(const QObject *view, Found (*take)(const AttachmentServices &))
{
    for (const QObject *object = view; object; object = above(object)) {
        if (const AttachmentServices *scope = scopeOf(object)) {
            if (Found found = take(*scope))
                return found;
        }
    }
    // Last, the engine that made the view: it serves views that are not yet placed anywhere.
    if (QQmlEngine *engine = view ? qmlEngine(view) : nullptr) {
        if (const AttachmentServices *scope = scopeOf(engine))
            return take(*scope);
    }
    return Found{};
}

} // namespace

AttachmentServices::AttachmentServices(QObject *attachee) : QObject(attachee) {}

AttachmentServices *AttachmentServices::qmlAttachedProperties(QObject *attachee)
{
    return of(attachee);
}

AttachmentServices *AttachmentServices::of(QObject *attachee)
{
    if (AttachmentServices *existing = scopeOf(attachee))
        return existing;
    // The attachee becomes the parent, so it owns the new object and scopeOf() finds it next time.
    return new AttachmentServices(attachee);
}

void AttachmentServices::provide(QObject *on, Shared services)
{
    // Nothing is emitted here: a view that has already taken its shared pointer keeps the earlier
    // services, so provide them before the views complete.
    of(on)->_services = std::move(services);
}

AttachmentServices::Shared AttachmentServices::servicesFor(const QObject *view)
{
    return nearest<Shared>(view, [](const AttachmentServices &scope) { return scope._services; });
}

MessageImagePreview *AttachmentServices::imagePreviewFor(const QObject *view)
{
    return nearest<MessageImagePreview *>(
        view, [](const AttachmentServices &scope) -> MessageImagePreview * { return scope._imagePreview; });
}

void AttachmentServices::setImagePreview(MessageImagePreview *preview)
{
    if (preview == _imagePreview)
        return;
    _imagePreview = preview;
    emit imagePreviewChanged();
}

QObject *AttachmentServices::showImages(const QStringList &images, int index)
{
    // The search starts at the attachee itself, so a preview set on it comes first.
    MessageImagePreview *preview = imagePreviewFor(parent());
    return preview ? preview->show(parent(), images, index) : nullptr;
}

} // namespace osvara::chat
