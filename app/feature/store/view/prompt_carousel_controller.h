#pragma once
// PromptCarouselController: the example prompts' endless row of pages. With two prompts or more it
// starts at count × 1000 and, unless motion is reduced, advances one page 4 seconds after it came to
// rest (the slide takes 620 ms); a drag stops it until the drag's scroll ends, and each new list
// restarts the wait. Time comes from the injected scheduler. UI thread only.
#include "core/async/scheduler.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::store {

class PromptCarouselController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page")
    Q_PROPERTY(QStringList prompts READ prompts NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed FINAL)
    Q_PROPERTY(int virtualIndex READ virtualIndex NOTIFY changed FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY changed FINAL)
public:
    static constexpr int advanceDelayMs = 4000;
    static constexpr int slideMs = 620;
    static constexpr int turns = 1000;

    // The scheduler outlives the controller.
    explicit PromptCarouselController(core::Scheduler &scheduler, bool reducedMotion = false,
                                      QObject *parent = nullptr);
    ~PromptCarouselController() override;

    const QStringList &prompts() const { return _prompts; }
    int count() const { return int(_prompts.size()); }
    // One page for one prompt; count × 2 × 1000 pages otherwise, so both directions go a long way.
    int pageCount() const;
    int virtualIndex() const { return _virtualIndex; }
    int currentIndex() const;
    bool reducedMotion() const { return _reducedMotion; }
    bool isWaiting() const { return _timer.has_value() && !_sliding; }

    // A new list: the page is kept when the count stays, and the wait starts again.
    void setPrompts(const QStringList &prompts);
    void setReducedMotion(bool reduced);

    Q_INVOKABLE QString promptAt(int virtualIndex) const;
    // "Example 2 of 3: <prompt>".
    Q_INVOKABLE QString accessibleLabel(int virtualIndex) const;
    Q_INVOKABLE QString actionKey(int virtualIndex) const;
    // How far a page is from the pager's position (pages from its first, the view's offset over the
    // page width; none while the pager has no width yet: the current page), clamped to 0…1; 0 for
    // every page under reduced motion, so nothing is transformed.
    Q_INVOKABLE qreal pageDistance(int virtualIndex, qreal contentOffset, qreal pageWidth) const;
    // A page at that distance moves down by 4 × d, shrinks to 1 − 0.055 × d about its centre and
    // fades to 1 − 0.2 × d.
    Q_INVOKABLE static qreal pageShift(qreal distance) { return 4.0 * distance; }
    Q_INVOKABLE static qreal pageScale(qreal distance) { return 1.0 - 0.055 * distance; }
    Q_INVOKABLE static qreal pageOpacity(qreal distance) { return 1.0 - 0.2 * distance; }
    // The user's drag begins: no page comes by itself until its scroll ends.
    Q_INVOKABLE void dragStarted();
    // The user's scroll came to rest on a page.
    Q_INVOKABLE void settled(int virtualIndex);
    // The view is gone: no timer runs from here on.
    void dispose();

signals:
    void changed();
    // The view slides to the page over durationMs.
    void slideRequested(int virtualIndex, int durationMs);

private:
    void schedule();
    void cancel();
    void advance();

    core::Scheduler &_scheduler;
    QStringList _prompts;
    int _virtualIndex = 0;
    bool _reducedMotion = false;
    bool _sliding = false;
    bool _disposed = false;
    std::optional<core::Scheduler::TimerId> _timer;
};

} // namespace osvara::store
