#pragma once
// NotificationViewHandle: the handle a page passes to the permission flows, its facts bound from
// the page (still shown, its route on top and settled with no modal dialog over it, the keyboard
// inset) and what the flows ask of the page told through signals: the permission sheet to open, a
// page to push, an error toast. The page's sheet and navigator answer through the invokables.
#include "feature/notifications/notification_view_context.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::notifications {

class NotificationViewHandle : public NotificationViewContext {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown MEMBER _shown NOTIFY factsChanged FINAL)
    Q_PROPERTY(bool routeCurrent MEMBER _routeCurrent NOTIFY factsChanged FINAL)
    Q_PROPERTY(bool routeSettled MEMBER _routeSettled NOTIFY factsChanged FINAL)
    Q_PROPERTY(qreal keyboardInset MEMBER _keyboardInset NOTIFY factsChanged FINAL)
    Q_PROPERTY(int sheetMoment READ sheetMoment NOTIFY sheetChanged FINAL)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged FINAL)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged FINAL)
    Q_PROPERTY(QString sheetBody READ sheetBody NOTIFY sheetChanged FINAL)
public:
    enum Decision { NoDecision = -1, NotNow = 0, Enable = 1 };
    Q_ENUM(Decision)

    explicit NotificationViewHandle(QObject *parent = nullptr);
    ~NotificationViewHandle() override;

    bool isShown() const override { return _shown; }
    bool isRouteCurrent() const override { return _routeCurrent; }
    bool isRouteSettled() const override { return _routeSettled; }
    qreal bottomInset() const override { return _keyboardInset; }

    core::Future<std::optional<NotificationPermissionDecision>>
    showPermissionSheet(NotificationPermissionMoment moment, std::function<void()> onShown) override;
    core::Future<core::Done> pushNamed(const QString &routeName) override;
    void showErrorToast(const QString &message) override;

    // 0: after onboarding, 1: around scheduled tasks.
    int sheetMoment() const { return int(_sheetMoment); }
    bool sheetOpen() const { return _sheet.has_value(); }
    QString sheetTitle() const;
    QString sheetBody() const;

    // The sheet is on screen; then it closed with a Decision.
    Q_INVOKABLE void sheetShown();
    Q_INVOKABLE void sheetClosed(int decision);
    // The page pushed for the flow was popped.
    Q_INVOKABLE void pagePopped();

signals:
    void factsChanged();
    void sheetChanged();
    void pageRequested(const QString &routeName);
    void errorToastRequested(const QString &message);

private:
    struct OpenSheet {
        core::Promise<std::optional<NotificationPermissionDecision>> answer;
        std::function<void()> onShown;
    };
    bool _shown = true;
    bool _routeCurrent = true;
    bool _routeSettled = true;
    qreal _keyboardInset = 0;
    NotificationPermissionMoment _sheetMoment = NotificationPermissionMoment::postOnboarding;
    std::optional<OpenSheet> _sheet;
    QList<core::Promise<core::Done>> _pages;
};

} // namespace osvara::notifications
