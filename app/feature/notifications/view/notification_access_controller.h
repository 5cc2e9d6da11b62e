#pragma once
// NotificationAccessController: what the enable actions show, from the coordinator's access state
// (shown or not, the label for each source, the response prompt's button text and accessible name)
// and the one action whose flow runs; and the actions' calls into the coordinator's flows.
#include "feature/notifications/notification_access_state.h"
#include "feature/notifications/view/notification_view_handle.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace osvara::notifications {

class NotificationCoordinator;

struct NotificationActionsState {
    Q_GADGET
    QML_VALUE_TYPE(notificationActionsState)
    Q_PROPERTY(bool slowResponseVisible MEMBER slowResponseVisible)
    Q_PROPERTY(QString slowResponseLabel MEMBER slowResponseLabel)
    Q_PROPERTY(QString slowResponseAccessibleName MEMBER slowResponseAccessibleName)
    Q_PROPERTY(bool scheduleVisible MEMBER scheduleVisible)
    Q_PROPERTY(QString scheduleLabel MEMBER scheduleLabel)
    Q_PROPERTY(QString busySurface MEMBER busySurface)
public:
    bool slowResponseVisible = false;
    QString slowResponseLabel;          // the prompt's primary button
    QString slowResponseAccessibleName; // its accessible name when not busy
    bool scheduleVisible = false;
    QString scheduleLabel;
    QString busySurface; // "<source>:<surface id>" of the action whose flow runs
    bool operator==(const NotificationActionsState &) const = default;

    static NotificationActionsState from(const NotificationAccessState &access, const QString &busySurface);
};

class NotificationAccessController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application scope")
    Q_PROPERTY(osvara::notifications::NotificationActionsState state READ state NOTIFY stateChanged FINAL)
public:
    enum Source { Onboarding, Schedule, SlowResponse, Profile };
    Q_ENUM(Source)

    explicit NotificationAccessController(NotificationCoordinator *coordinator, QObject *parent = nullptr);

    const NotificationActionsState &state() const { return _state; }

    // "<source>:<surface id>", the key busySurface is compared with.
    Q_INVOKABLE QString surfaceKey(int source, const QString &surfaceId) const;
    Q_INVOKABLE void refresh();
    // The action of the source on the surface: its enable flow, on the page of the handle.
    Q_INVOKABLE void enable(osvara::notifications::NotificationViewHandle *handle, int source,
                            const QString &surfaceId);
    Q_INVOKABLE void dismissSlowResponse();
    Q_INVOKABLE void recordShown(int source, const QString &surfaceId);

signals:
    void stateChanged();

private:
    void update();

    QPointer<NotificationCoordinator> _coordinator;
    QString _busySurface;
    NotificationActionsState _state;
};

} // namespace osvara::notifications
