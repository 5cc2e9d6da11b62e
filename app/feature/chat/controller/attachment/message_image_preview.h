#pragma once

#include "core/async/future.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::chat {

class AttachmentPreviewCoordinator;

// The chat's full-screen image preview: opens the gallery dialog over the window of a view and
// saves or shares its images through what it was given, which asks for places and reports in
// toasts.
class MessageImagePreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its actions by the controller that offers it")

public:
    // Makes and opens the dialog over the context's window (the view knows how); null when it cannot.
    using Opener = std::function<QObject *(QObject *context, const QStringList &images, int index,
                                           MessageImagePreview *preview)>;
    // Opening, then saving and sharing; each of the last three completes when it is done (its
    // result is not read). An empty one does nothing.
    struct Actions {
        Opener open;
        std::function<core::Future<core::Done>(const QString &source)> save;
        std::function<core::Future<core::Done>(QObject *context, const QStringList &sources)> saveMany;
        std::function<core::Future<core::Done>(QObject *context, const QStringList &sources)> shareMany;
    };

    // Saving and sharing through the attachment coordinator.
    static Actions over(AttachmentPreviewCoordinator &previews, Opener open);

    explicit MessageImagePreview(Actions actions, QObject *parent = nullptr);

    // Nothing for an empty list; otherwise the dialog over the context's window at the index
    // clamped to the list. Returns the dialog, which emits closed() and is then deleted.
    Q_INVOKABLE QObject *show(QObject *context, const QStringList &images, int index);
    // Each sets the dialog's busy flag until it ends; nothing while the dialog is busy.
    Q_INVOKABLE void save(QObject *dialog, const QString &source);
    Q_INVOKABLE void saveMany(QObject *dialog, const QStringList &sources);
    Q_INVOKABLE void shareMany(QObject *dialog, const QStringList &sources);

private:
    void runBusy(QObject *dialog, const std::function<core::Future<core::Done>()> &work);

    Actions _actions;
};

} // namespace osvara::chat
