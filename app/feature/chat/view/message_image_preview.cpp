#include "feature/chat/view/message_image_preview.h"

#include "core/logging/qent_logger.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

MessageImagePreview::Saver &saver()
{
    static MessageImagePreview::Saver s;
    return s;
}

core::Future<bool> saveSource(const QString &source)
{
    if (saver())
        return saver()(source);
    return AttachmentPreviewCoordinator::instance().save(source);
}

} // namespace

MessageImagePreview::MessageImagePreview(QObject *parent) : QObject(parent) {}

void MessageImagePreview::setSaver(Saver s)
{
    saver() = std::move(s);
}

QObject *MessageImagePreview::showMessageImagePreview(QQuickItem *context, const QStringList &images, int index)
{
    if (images.isEmpty() || !context || !context->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    QQuickItem *host = context->window()->contentItem();
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Osvara/Chat/ImageGalleryDialog.qml"_s));
    const int start = std::clamp(index, 0, int(images.size()) - 1);
    QObject *dialog = component.isReady()
        ? component.createWithInitialProperties(
              {{u"images"_s, images}, {u"initialIndex"_s, start}, {u"parent"_s, QVariant::fromValue(host)}},
              engine->rootContext())
        : nullptr;
    if (!dialog) {
        core::QentLogger::load(u"MessageImagePreview"_s)
            .error(u"The image preview could not be built: "_s + component.errorString());
        return nullptr;
    }
    dialog->setParent(host);
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

QObject *MessageImagePreview::show(QQuickItem *context, const QStringList &images, int index)
{
    return showMessageImagePreview(context, images, index);
}

void MessageImagePreview::save(QObject *dialog, const QString &source)
{
    if (!dialog || dialog->property("busy").toBool())
        return;
    dialog->setProperty("busy", true);
    QPointer<QObject> guard(dialog);
    saveSource(source).onFinished(this, [guard](const bool &) {
        if (guard)
            guard->setProperty("busy", false);
    });
}

} // namespace osvara::chat
