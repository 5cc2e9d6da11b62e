#pragma once
// ChatMessageList: the rules of the scrolling timeline, for the view that draws it. It follows the
// newest row while the user stays at the bottom and offers the jump button once they scroll away;
// loads older history a page of 30 at a time (a drag near the top, a view that does not fill, or
// Retry), with a spinner shown after 300 ms and kept 200 ms, and after a failure no automatic load
// until the user is more than 480 px from the top; and reports final answers seen after 300 ms in
// view, and those announced by the jump button, to the notifications. The view reports its scroll
// metrics and what it shows; the list asks it to follow through followRequested. Timers run on the
// given core::Scheduler. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/page/chat_surface_reports.h"
#include "feature/chat/runtime/older_history_load_result.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::chat {

class ChatMessageList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat page controller")
    Q_PROPERTY(bool following READ following NOTIFY changed FINAL)
    Q_PROPERTY(bool jumpButtonShown READ jumpButtonShown NOTIFY changed FINAL)
    Q_PROPERTY(bool olderLoading READ olderLoading NOTIFY changed FINAL)
    Q_PROPERTY(bool olderSpinnerVisible READ olderSpinnerVisible NOTIFY changed FINAL)
    Q_PROPERTY(bool olderLoadFailed READ olderLoadFailed NOTIFY changed FINAL)
public:
    static constexpr int pageSize = 30;

    // How the list reaches the chat: the older page of the open conversation, and whether there is one.
    struct History {
        std::function<core::Future<OlderHistoryLoadResult>(int limit)> loadOlder;
        std::function<bool()> canLoadOlder;
        std::function<bool()> loadingMessages; // the open conversation's first page is loading
    };

    ChatMessageList(core::Scheduler &scheduler, QObject *parent = nullptr);
    ~ChatMessageList() override;

    void setHistory(History history) { _history = std::move(history); }
    void setReports(ChatSurfaceReports reports) { _reports = std::move(reports); }

    bool following() const { return _following; }
    bool jumpButtonShown() const { return _jumpButton && !_following; }
    bool olderLoading() const { return _loadingOlder; }
    bool olderSpinnerVisible() const { return _spinnerVisible; }
    bool olderLoadFailed() const { return _failed; }
    bool mayLoadOlderAutomatically() const { return _autoLoad; }

    // The view's scroll position: distances from the top and the end of the content (px), and
    // whether this change moved towards older rows and came from the user's drag.
    Q_INVOKABLE void scrolled(qreal fromTop, qreal fromEnd, bool towardsOlder, bool userDrag);
    // The content's height changed (the view's distances after it); content that grew below a view
    // following near the end asks to follow, an older page above does not.
    Q_INVOKABLE void contentResized(qreal fromTop, qreal fromEnd);
    // The viewport's height; a change while following asks to follow.
    Q_INVOKABLE void viewportResized(qreal height);
    // The footer's height over the list; a change while following asks to follow.
    Q_INVOKABLE void bottomInsetChanged();
    // How much of a tracked final answer shows: its visible and its whole height (0: unknown).
    Q_INVOKABLE void answerVisibility(const QString &conversationId, const QString &messageId, qreal visible,
                                      qreal height);
    Q_INVOKABLE void jumpToLatest();
    // The view's layout for this frame is done: a follow pass scheduled meanwhile runs now, before
    // the frame is drawn, instead of after it (which draws the view once unmoved and once moved).
    Q_INVOKABLE void runScheduledFollow();
    Q_INVOKABLE void retryOlder();

    // The timeline was updated; conversationId is the open one.
    void timelineChanged(const TimelineChange &change, const QString &conversationId);
    // The page left: every timer stops and the seen tracking is forgotten.
    void dispose();

signals:
    void changed();
    // Scroll to the end, animated over 180 ms or at once.
    void followRequested(bool animate);
    // A follow pass was scheduled; it runs after the frame unless runScheduledFollow() comes first.
    void followScheduled();

private:
    void scheduleFollow(bool animate);
    void runFollow();
    void schedulePrefetch();
    bool canRequestOlder() const;
    void loadOlder();
    void finishOlder(const QString &conversationId, OlderHistoryLoadResult result);
    void clearSeenTracking();
    void resetForConversation();
    void setFlags(bool following, bool jump);

    core::Scheduler &_scheduler;
    History _history;
    ChatSurfaceReports _reports;
    QString _conversationId;

    bool _loadingOlder = false;
    bool _spinnerVisible = false;
    bool _failed = false;
    bool _autoLoad = true;
    bool _following = true;
    bool _jumpButton = false;
    bool _followScheduled = false;
    bool _followAnimate = false;
    bool _followLanding = false; // a follow pass was asked for and the view has not reached the end
    bool _prefetchScheduled = false;
    bool _hasRows = false;
    std::optional<qreal> _viewport;
    qreal _fromTop = 0;
    std::optional<qreal> _fromEnd; // none until the view reports a position
    qint64 _spinnerShownAt = 0;
    core::Scheduler::TimerId _spinnerTimer = 0;
    core::Scheduler::TimerId _spinnerHoldTimer = 0;
    core::Scheduler::TimerId _followTimer = 0;
    core::Scheduler::TimerId _prefetchTimer = 0;
    core::Scheduler::TimerId _markerTimer = 0;
    int _generation = 0; // a load for an older conversation or a disposed list is dropped
    QHash<QString, core::Scheduler::TimerId> _dwellTimers;
    QHash<QString, bool> _visibleEnough;
    QSet<QString> _markerReported;
};

} // namespace osvara::chat
