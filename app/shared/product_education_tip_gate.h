#pragma once
// ProductEducationTipGate: when a tip bubble may show beside its control. It shows while the
// screen keeps it active and nothing covers the control: no modal popup other than the one the
// control lives in, and no page pushed over the control's page; it steps aside while the window
// changes size (until 180 ms after the last change) and while its scroll area moves (until
// 120 ms after it stops). Its timers run on the scheduler it is given, the real clock without one.
#include "core/async/scheduler.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::core {
class QtScheduler;
}

namespace osvara::shared {

// A scheduler handed to QML (a test's clock); it outlives the gates it serves.
class TipScheduler : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit TipScheduler(core::Scheduler &scheduler, QObject *parent = nullptr)
        : QObject(parent), _scheduler(scheduler)
    {}
    core::Scheduler &scheduler() const { return _scheduler; }

private:
    core::Scheduler &_scheduler;
};

class ProductEducationTipGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed FINAL)
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY changed FINAL)
    // A Flickable whose movement hides the bubble for a while; none: nothing scrolls it.
    Q_PROPERTY(QObject *scrollArea READ scrollArea WRITE setScrollArea NOTIFY changed FINAL)
    Q_PROPERTY(osvara::shared::TipScheduler *scheduler READ scheduler WRITE setScheduler NOTIFY changed FINAL)
    // No modal popup but the control's own and no page over the control's page.
    Q_PROPERTY(bool uncovered READ uncovered NOTIFY changed FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
public:
    static constexpr int resizeSettleMs = 180;
    static constexpr int scrollSettleMs = 120;

    explicit ProductEducationTipGate(QObject *parent = nullptr);
    ~ProductEducationTipGate() override;

    bool active() const { return _active; }
    void setActive(bool active);
    QQuickItem *target() const { return _target; }
    void setTarget(QQuickItem *target);
    QObject *scrollArea() const { return _scrollArea; }
    void setScrollArea(QObject *area);
    TipScheduler *scheduler() const { return _schedulerHandle; }
    void setScheduler(TipScheduler *scheduler);

    bool uncovered() const { return _uncovered; }
    bool shown() const;

signals:
    void changed();

private slots:
    // Follows the target's window, its overlay and popups, and the pages above the target.
    void rewire();
    void reassess();
    void windowResized();
    void scrolled();
    void movingChanged();

private:
    core::Scheduler &clock();
    void hold(core::Scheduler::TimerId &timer, bool &held, int ms);
    void cancel(core::Scheduler::TimerId &timer);
    bool popupCovers(QQuickItem *overlayChild) const;

    bool _active = false;
    QPointer<QQuickItem> _target;
    QPointer<QObject> _scrollArea;
    QPointer<TipScheduler> _schedulerHandle;
    std::unique_ptr<core::QtScheduler> _ownScheduler;
    bool _uncovered = true;
    bool _resizing = false;
    bool _scrolling = false;
    core::Scheduler::TimerId _resizeTimer = 0;
    core::Scheduler::TimerId _scrollTimer = 0;
    QList<QMetaObject::Connection> _wiring;
    QList<QMetaObject::Connection> _scrollWiring;
    QPointer<QQuickItem> _overlay;
};

} // namespace osvara::shared
