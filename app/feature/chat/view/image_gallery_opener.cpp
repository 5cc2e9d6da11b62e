/*
 * Creates the gallery dialog from its QML component in two phases, so that services and properties
 * are in place before its creation completes. The dialog is then attached to the window's content
 * item, opened, and deleted after it closes.
 */
#include "feature/chat/view/image_gallery_opener.h"

#include "core/logging/qent_logger.h"
#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment/message_image_preview.h"
#include "feature/chat/view/chat_inline_image_provider.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace osvara::chat {

QObject *openImageGallery(QObject *context, const QStringList &images, int index,
                          MessageImagePreview *preview)
{
    auto *item = qobject_cast<QQuickItem *>(context);
    // These checks come first, so a refused call leaves nothing behind. The index is passed on
    // unchecked.
    if (images.isEmpty() || !item || !item->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(item);
    if (!engine)
        return nullptr;
    // Its broken-image placeholder is drawn by the chat's image provider.
    ChatInlineImageProvider::install(engine);
    QQuickItem *host = item->window()->contentItem();
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Osvara/Chat/ImageGalleryDialog.qml"_s));
    if (!component.isReady()) {
        core::QentLogger::load(u"MessageImagePreview"_s)
            .error(u"The image preview could not be built: "_s + component.errorString());
        return nullptr;
    }
    // Made over the window, it would not find the services of the view that opened it.
    QObject *dialog = component.beginCreate(engine->rootContext());
    if (!dialog) {
        core::QentLogger::load(u"MessageImagePreview"_s)
            .error(u"The image preview could not be built: "_s + component.errorString());
        return nullptr;
    }
    // Has to happen between beginCreate() and completeCreate(): the dialog exists by now, but its
    // completion handlers have not run and will find the services.
    AttachmentServices::provide(dialog, AttachmentServices::servicesFor(item));
    component.setInitialProperties(dialog, {{u"images"_s, images},
                                            {u"initialIndex"_s, index},
                                            {u"preview"_s, QVariant::fromValue(preview)},
                                            {u"parent"_s, QVariant::fromValue(host)}});
    component.completeCreate();
    // The "parent" property above places the dialog visually; this call sets its QObject owner, so
    // it is destroyed with the content item if it never closes.
    dialog->setParent(host);
    // Connected by name because the dialog's type comes from QML. The returned pointer dangles
    // once the dialog has closed and been deleted, so a caller that keeps it needs a guarded
    // pointer.
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace osvara::chat
