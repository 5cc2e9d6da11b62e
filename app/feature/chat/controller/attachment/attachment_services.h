#pragma once
// AttachmentServices: where the attachment views under an object find their services and the image
// preview. Set on an item, a popup, a window or an engine (AttachmentServices.imagePreview in QML,
// provide() in C++); a view takes the values of the nearest object above it that has them, walking
// visual parents, a popup's declaring item and on to the window, and last the view's engine.
#include "feature/chat/controller/attachment/attachment_view_services.h"
#include "feature/chat/controller/attachment/message_image_preview.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

class AttachmentServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to the item whose attachment views it serves")
    QML_ATTACHED(osvara::chat::AttachmentServices)
    Q_PROPERTY(osvara::chat::MessageImagePreview *imagePreview READ imagePreview WRITE setImagePreview NOTIFY
                   imagePreviewChanged FINAL)

public:
    using Shared = std::shared_ptr<const AttachmentViewServices>;

    // QML's attached object and the one provide() sets are the same object, a child of the attachee.
    static AttachmentServices *qmlAttachedProperties(QObject *attachee);
    static AttachmentServices *of(QObject *attachee);

    static void provide(QObject *on, Shared services);
    // The nearest values from the object itself upwards; none when nothing above has them.
    static Shared servicesFor(const QObject *view);
    static MessageImagePreview *imagePreviewFor(const QObject *view);

    MessageImagePreview *imagePreview() const { return _imagePreview; }
    void setImagePreview(MessageImagePreview *preview);

    // Opens the nearest image preview over the attachee at the index; nothing without one.
    Q_INVOKABLE QObject *showImages(const QStringList &images, int index);

signals:
    void imagePreviewChanged();

private:
    explicit AttachmentServices(QObject *attachee);

    Shared _services;
    QPointer<MessageImagePreview> _imagePreview;
};

} // namespace osvara::chat
