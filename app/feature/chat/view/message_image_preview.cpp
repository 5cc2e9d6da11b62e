/*
 * Builds the gallery dialog from QML on demand and runs its save and share requests. The dialog
 * belongs to the window's content item and deletes itself after closing. Requests go through
 * runBusy, which uses the dialog's own "busy" property as the lock, so this singleton keeps no
 * record of open dialogs. The work itself is a replaceable action or, where that is empty, the
 * attachment coordinator.
 */
#include "feature/chat/view/message_image_preview.h"

#include "core/logging/qent_logger.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/view/chat_inline_image_provider.h"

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

MessageImagePreview::Actions &actions()
{
    static MessageImagePreview::Actions a;
    return a;
}

// Drops the coordinator's result, so that its differently typed futures fit the one type runBusy
// takes.
template <typename T> core::Future<core::Done> done(const core::Future<T> &future)
{
    return future.then(nullptr, [](const T &) { return core::Done{}; });
}

} // namespace

MessageImagePreview::MessageImagePreview(QObject *parent) : QObject(parent) {}

void MessageImagePreview::setActions(Actions a)
{
    actions() = std::move(a);
}

QObject *MessageImagePreview::showMessageImagePreview(QQuickItem *context, const QStringList &images,
                                                      int index)
{
    if (images.isEmpty() || !context || !context->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    // Its broken-image placeholder is drawn by the chat's image provider.
    ChatInlineImageProvider::install(engine);
    QQuickItem *host = context->window()->contentItem();
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Osvara/Chat/ImageGalleryDialog.qml"_s));
    // With three images, an index of 5 opens the third and -1 the first.
    const int start = std::clamp(index, 0, int(images.size()) - 1);
    // A qrc component loads at once, so one that is not ready here has failed, and its error text
    // goes to the log below.
    QObject *dialog = component.isReady()
                          ? component.createWithInitialProperties({{u"images"_s, images},
                                                                   {u"initialIndex"_s, start},
                                                                   {u"parent"_s, QVariant::fromValue(host)}},
                                                                  engine->rootContext())
                          : nullptr;
    if (!dialog) {
        core::QentLogger::load(u"MessageImagePreview"_s)
            .error(u"The image preview could not be built: "_s + component.errorString());
        return nullptr;
    }
    // The "parent" given above places the dialog in the scene; this one makes the host own it, so
    // it goes when the window's content does.
    dialog->setParent(host);
    // Connected by name, as closed() is known only to the QML type, and before opening, so that an
    // early close is not missed.
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

QObject *MessageImagePreview::show(QQuickItem *context, const QStringList &images, int index)
{
    return showMessageImagePreview(context, images, index);
}

// The work is passed as a function so that it does not start at all when the dialog is gone or
// already busy.
void MessageImagePreview::runBusy(QObject *dialog, const std::function<core::Future<core::Done>()> &work)
{
    if (!dialog || dialog->property("busy").toBool())
        return;
    dialog->setProperty("busy", true);
    // The dialog may be closed and deleted before the work ends, so the callback checks that it
    // still exists.
    QPointer<QObject> guard(dialog);
    work().onFinished(this, [guard](const core::Done &) {
        if (guard)
            guard->setProperty("busy", false);
    });
}

void MessageImagePreview::save(QObject *dialog, const QString &source)
{
    runBusy(dialog, [source] {
        return actions().save ? actions().save(source)
                              : done(AttachmentPreviewCoordinator::instance().save(source));
    });
}

void MessageImagePreview::saveMany(QObject *dialog, const QStringList &sources)
{
    QPointer<QObject> context(dialog);
    runBusy(dialog, [context, sources] {
        return actions().saveMany ? actions().saveMany(context, sources)
                                  : done(AttachmentPreviewCoordinator::instance().saveMany(context, sources));
    });
}

void MessageImagePreview::shareMany(QObject *dialog, const QStringList &sources)
{
    QPointer<QObject> context(dialog);
    runBusy(dialog, [context, sources] {
        return actions().shareMany
                   ? actions().shareMany(context, sources)
                   : done(AttachmentPreviewCoordinator::instance().shareMany(context, sources));
    });
}

} // namespace osvara::chat
