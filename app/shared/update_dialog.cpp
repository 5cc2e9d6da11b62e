/*
 * Builds the update overlay from QML, lays it over the root item and returns a future that its
 * dismissal resolves. An engine is found first, then the actions object is made and passed to the
 * component as an initial property. With no engine, or when creation fails, the future is already
 * resolved on return, so the caller doesn't wait for an overlay that isn't there.
 */
#include "shared/update_dialog.h"

#include "core/logging/qent_logger.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace osvara::shared {

using namespace osvara::core;

Future<Done> showUpdateDialog(QQuickItem *rootOverlay, UpdateOverlayRequest request,
                              PlatformChannels &channels, UpdateOverlayActions::UrlOpener opener)
{
    Promise<Done> done;
    // The window's content item is not made by QML; the engine is that of the views on it.
    QQmlEngine *engine = rootOverlay ? qmlEngine(rootOverlay) : nullptr;
    QQmlContext *context = rootOverlay ? qmlContext(rootOverlay) : nullptr;
    if (rootOverlay && !engine) {
        for (QQuickItem *child : rootOverlay->childItems()) {
            if ((engine = qmlEngine(child)))
                break;
        }
    }
    if (engine && !context)
        context = engine->rootContext();
    if (!engine) {
        done.resolve(Done{});
        return done.future();
    }
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Osvara/Shared/UpdateOverlayHost.qml"_s));
    auto *actions = new UpdateOverlayActions(std::move(request), channels, std::move(opener));
    QObject *object =
        component.createWithInitialProperties({{u"actions"_s, QVariant::fromValue(actions)}}, context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        QentLogger::load(u"AppUpdateDriver"_s)
            .warning(u"Update overlay not shown: "_s + component.errorString());
        // object may be null here, which delete accepts; actions has not been given to the item
        // yet, so it is freed separately.
        delete object;
        delete actions;
        done.resolve(Done{});
        return done.future();
    }
    // From here deleting the item also deletes actions.
    actions->setParent(item);
    item->setParent(rootOverlay);
    item->setParentItem(rootOverlay);
    item->setZ(1000000);
    item->forceActiveFocus();
    QPointer<QQuickItem> guard(item);
    QObject::connect(actions, &UpdateOverlayActions::dismissed, item, [guard, done] {
        if (done.isSettled())
            return;
        // deleteLater, because the signal's sender is a child of this item and must outlive its
        // own emit.
        if (guard)
            guard->deleteLater();
        done.resolve(Done{});
    });
    return done.future();
}

} // namespace osvara::shared
