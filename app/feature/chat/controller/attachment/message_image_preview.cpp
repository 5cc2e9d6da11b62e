/*
 * Runs the preview's open, save and share actions for a dialog. The actions come in as functions,
 * which over() builds on the coordinator, and runBusy wraps each save or share so that a dialog
 * has one in progress at a time.
 */
#include "feature/chat/controller/attachment/message_image_preview.h"

#include "feature/chat/controller/attachment_preview_coordinator.h"

#include <QPointer>
#include <QVariant>
#include <algorithm>

namespace osvara::chat {
namespace {

// Drops the result and keeps the completion, so saves and shares with different result types fit
// the one Actions signature.
template <typename T> core::Future<core::Done> done(const core::Future<T> &future)
{
    return future.then(nullptr, [](const T &) { return core::Done{}; });
}

} // namespace

MessageImagePreview::Actions MessageImagePreview::over(AttachmentPreviewCoordinator &previews, Opener open)
{
    // The actions may outlive the coordinator. Once it is gone they complete at once, which lets
    // runBusy clear the busy flag.
    QPointer<AttachmentPreviewCoordinator> coordinator(&previews);
    Actions a;
    a.open = std::move(open);
    a.save = [coordinator](const QString &source) {
        return coordinator ? done(coordinator->save(source)) : core::Future<core::Done>::ready({});
    };
    a.saveMany = [coordinator](QObject *context, const QStringList &sources) {
        return coordinator ? done(coordinator->saveMany(context, sources))
                           : core::Future<core::Done>::ready({});
    };
    a.shareMany = [coordinator](QObject *context, const QStringList &sources) {
        return coordinator ? done(coordinator->shareMany(context, sources))
                           : core::Future<core::Done>::ready({});
    };
    return a;
}

MessageImagePreview::MessageImagePreview(Actions actions, QObject *parent)
    : QObject(parent), _actions(std::move(actions))
{}

QObject *MessageImagePreview::show(QObject *context, const QStringList &images, int index)
{
    if (images.isEmpty() || !context || !_actions.open)
        return nullptr;
    // The empty check above also keeps the clamp's upper bound from falling below 0. For three
    // images, index 7 opens the last one, 2, and -1 opens 0.
    return _actions.open(context, images, std::clamp(index, 0, int(images.size()) - 1), this);
}

void MessageImagePreview::runBusy(QObject *dialog, const std::function<core::Future<core::Done>()> &work)
{
    // The flag lives on the dialog, so a running save also holds back a share from the same
    // dialog.
    if (!dialog || dialog->property("busy").toBool())
        return;
    // Set before the work starts, because work that completes immediately must find the flag set
    // and clear it last.
    dialog->setProperty("busy", true);
    // The dialog can be closed and deleted while the work is still running.
    QPointer<QObject> guard(dialog);
    work().onFinished(this, [guard](const core::Done &) {
        if (guard)
            guard->setProperty("busy", false);
    });
}

void MessageImagePreview::save(QObject *dialog, const QString &source)
{
    if (!_actions.save)
        return;
    runBusy(dialog, [this, source] { return _actions.save(source); });
}

void MessageImagePreview::saveMany(QObject *dialog, const QStringList &sources)
{
    if (!_actions.saveMany)
        return;
    QPointer<QObject> context(dialog);
    runBusy(dialog, [this, context, sources] { return _actions.saveMany(context, sources); });
}

void MessageImagePreview::shareMany(QObject *dialog, const QStringList &sources)
{
    if (!_actions.shareMany)
        return;
    QPointer<QObject> context(dialog);
    runBusy(dialog, [this, context, sources] { return _actions.shareMany(context, sources); });
}

} // namespace osvara::chat
