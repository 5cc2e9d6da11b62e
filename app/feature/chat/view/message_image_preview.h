#pragma once

#include "core/async/future.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::chat {

// The chat's full-screen image preview: opens the gallery dialog over the window of a view and
// saves or shares its images through the shared attachment coordinator, which asks for places
// and reports in toasts.
class MessageImagePreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Saving and sharing; each completes when the coordinator is done (its result is not read).
    struct Actions {
        std::function<core::Future<core::Done>(const QString &source)> save;
        std::function<core::Future<core::Done>(QObject *context, const QStringList &sources)> saveMany;
        std::function<core::Future<core::Done>(QObject *context, const QStringList &sources)> shareMany;
    };

    explicit MessageImagePreview(QObject *parent = nullptr);

    // Nothing for an empty list; otherwise the dialog over the context's window at the index
    // clamped to the list. Returns the dialog, which emits closed() and is then deleted.
    static QObject *showMessageImagePreview(QQuickItem *context, const QStringList &images, int index);
    // Actions in place of the attachment coordinator's (tests); empty ones fall back to it.
    static void setActions(Actions actions);

    Q_INVOKABLE QObject *show(QQuickItem *context, const QStringList &images, int index);
    // Each sets the dialog's busy flag until it ends; nothing while the dialog is busy.
    Q_INVOKABLE void save(QObject *dialog, const QString &source);
    Q_INVOKABLE void saveMany(QObject *dialog, const QStringList &sources);
    Q_INVOKABLE void shareMany(QObject *dialog, const QStringList &sources);

private:
    void runBusy(QObject *dialog, const std::function<core::Future<core::Done>()> &work);
};

} // namespace osvara::chat
