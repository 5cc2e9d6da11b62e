#pragma once

#include "core/async/future.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::chat {

// The chat's full-screen image preview: opens the gallery dialog over the window of a view and
// saves the shown image through the shared attachment coordinator, which reports in toasts.
class MessageImagePreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Saver = std::function<core::Future<bool>(const QString &source)>;

    explicit MessageImagePreview(QObject *parent = nullptr);

    // Nothing for an empty list; otherwise the dialog over the context's window at the index
    // clamped to the list. Returns the dialog, which emits closed() and then goes away.
    static QObject *showMessageImagePreview(QQuickItem *context, const QStringList &images, int index);
    // Saves in place of the attachment coordinator (tests).
    static void setSaver(Saver saver);

    Q_INVOKABLE QObject *show(QQuickItem *context, const QStringList &images, int index);
    // Saves one source for a dialog: its busy flag is set until the save ends.
    Q_INVOKABLE void save(QObject *dialog, const QString &source);
};

} // namespace osvara::chat
