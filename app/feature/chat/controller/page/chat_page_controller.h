#pragma once
// ChatPageController: the chat page's own behaviour, apart from the chat it shows. It runs the
// page's start-up order (the sidebar closes, the profile and the balance load, the conversation
// list loads before the history, the lessons load and a first-use lesson waits 450 ms), keeps the
// balance fresh (every 6th 10 s tick, every tick while a turn failed for lack of credits), reports
// the page as a chat surface, offers notifications after a fresh onboarding and under a slow
// answer, ticks the running work summary's clock, and after a turn asks for a rating of the agent
// just used. Every step that waits gives up once the page has closed or been
// deactivated. It owns the message list's rules. UI thread only.
#include "core/async/qt_scheduler.h"
#include "core/async/scheduler.h"
#include "feature/chat/controller/chat_ui_state.h"
#include "feature/chat/controller/page/approval_banner_model.h"
#include "feature/chat/controller/page/chat_message_list.h"
#include "feature/chat/controller/page/chat_page_services.h"
#include "feature/chat/controller/page/message_actions_controller.h"
#include "feature/chat/controller/page/scheduled_result_actions.h"
#include "feature/chat/controller/page/typing_indicator_controller.h"
#include "feature/chat/runtime/notification_response_tracker.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::chat {

class ChatControllerBase;
class ChatRenderItemModel;

class ChatPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
    Q_PROPERTY(osvara::chat::ChatMessageList *list READ list CONSTANT FINAL)
    // QML has no 64-bit integer type; a double holds the balance and the clock (milliseconds since
    // the epoch) exactly, both being far below 2^53.
    Q_PROPERTY(double balanceCredits READ balanceCreditsValue NOTIFY profileChanged FINAL)
    Q_PROPERTY(QString greeting READ greeting NOTIFY profileChanged FINAL)
    Q_PROPERTY(bool cronConversation READ cronConversation NOTIFY conversationChanged FINAL)
    Q_PROPERTY(double summaryClock READ summaryClockValue NOTIFY summaryClockChanged FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
    Q_PROPERTY(QString ratingPackId READ ratingPackId NOTIFY ratingPromptChanged FINAL)
    Q_PROPERTY(osvara::chat::TypingIndicatorController *typing READ typing CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ApprovalBannerModel *approvalBanners READ approvalBanners CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ScheduledResultActions *scheduledResults READ scheduledResults CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::MessageActionsController *messageActions READ messageActions CONSTANT FINAL)
    // The footer's notification slot: what it loads (empty: nothing), the access it binds to, and
    // the slow-response card's showing and key.
    Q_PROPERTY(QUrl notificationSlotSource READ notificationSlotSource NOTIFY notificationOffersChanged FINAL)
    Q_PROPERTY(QObject *notificationAccess READ notificationAccess NOTIFY notificationOffersChanged FINAL)
    Q_PROPERTY(bool slowResponseOffered READ slowResponseOffered NOTIFY slowResponseChanged FINAL)
    Q_PROPERTY(QString slowResponseKey READ slowResponseKey NOTIFY slowResponseChanged FINAL)
public:
    static constexpr int creditTickMs = 10'000;
    static constexpr int lessonDelayMs = 450;
    static constexpr int summaryTickMs = 1'000;

    ChatPageController(ChatControllerBase &chat, ChatRenderItemModel &items, QObject *parent = nullptr);
    ~ChatPageController() override;

    // Set before a page opens.
    void setServices(ChatPageServices services);
    // The chat's tracker of sent messages still waiting for their answer; outlives the page.
    void setResponseTracker(NotificationResponseTracker *tracker);

    ChatMessageList *list() { return &_list; }
    // The footer's working indicator and approval banners, the timeline's scheduled results and
    // the actions on the user's messages.
    TypingIndicatorController *typing() { return &_typing; }
    ApprovalBannerModel *approvalBanners() { return &_approvalBanners; }
    ScheduledResultActions *scheduledResults() { return &_scheduled; }
    MessageActionsController *messageActions() { return &_actions; }
    qint64 balanceCredits() const;
    QString greeting() const;
    bool cronConversation() const;
    qint64 summaryClock() const { return _summaryClock; }
    double balanceCreditsValue() const { return double(balanceCredits()); }
    // Reads the profile's name and balance; a change is announced.
    void readProfile();
    double summaryClockValue() const { return double(_summaryClock); }
    bool reducedMotion() const;
    QString ratingPackId() const { return _ratingPackId; }
    bool isOpen() const { return _open; }
    QString currentConversationId() const { return _currentId; }
    QUrl notificationSlotSource() const;
    QObject *notificationAccess() const;
    bool slowResponseOffered() const { return _slowResponse.has_value(); }
    QString slowResponseKey() const { return _slowResponse ? _slowResponse->clientMessageId : QString(); }
    // Nothing on screen competes with a notification offer: the page is open and active, the
    // sidebar closed, no lesson or tip, no approval, failure or interactive request.
    bool canOfferNotifications() const;

    // The page appeared with the shell's route arguments (a ChatRouteArgs or its map form, or
    // none) and its visible-destination flag.
    Q_INVOKABLE void open(const QVariant &routeArgs, bool visible);
    // The shell gave new inputs.
    Q_INVOKABLE void setRoute(const QVariant &routeArgs);
    Q_INVOKABLE void setVisible(bool visible);
    Q_INVOKABLE void setActive(bool active);
    // The page went away: its timers stop and its surface is cleared.
    Q_INVOKABLE void close();
    // A pointer press anywhere on the page.
    Q_INVOKABLE void userTouched() { _userTouched = true; }
    // The footer's notification slot gives the handle its offers are shown on (null: gone).
    Q_INVOKABLE void setNotificationView(QObject *view);
    // "Not now" on the slow-response card: hidden for the rest of the visit.
    Q_INVOKABLE void dismissSlowResponse();
    // A key press that reached the page from a focused control: while a lesson runs or a
    // discovery tip is active, Escape (not a repeat) closes it and the Back key is refused and
    // closes it the same way. Gives whether the key was consumed.
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat);
    // A back navigation from the page: refused while dismissible guidance shows, which it closes.
    // Gives whether it was refused.
    Q_INVOKABLE bool backRequested();
    // "Working for " and the running group's elapsed time at the clock (the summary clock).
    Q_INVOKABLE QString workingHeader(qint64 startedAtMs, qint64 clockMs) const;
    // Whether the context summary of that message has yet to come in; from this call on it has,
    // so a bubble rebuilt later (scrolled out of the list's cache and back) shows it still. A
    // message without an id is never remembered.
    Q_INVOKABLE bool enterSummary(const QString &messageId);
    // The rating dialog's answer for the pending pack: 1 to 5, or 0 for "Not now".
    Q_INVOKABLE void finishRating(int rating);
    // A tapped agent mention: the agent's detail page ("/service-detail"); a blank id opens nothing.
    Q_INVOKABLE void openAgent(const QString &packId);

    // The chat published a new state (previous first).
    void uiStateChanged(const ChatUiState &previous, const ChatUiState &next, const TimelineChange &change);

signals:
    void profileChanged();
    void conversationChanged();
    void summaryClockChanged();
    void ratingPromptChanged();
    void reducedMotionChanged();
    void notificationOffersChanged();
    void slowResponseChanged();

private:
    // Forwards to the scheduler of the services, or to the system clock.
    class Clock final : public core::Scheduler {
    public:
        core::Scheduler *target = nullptr;
        core::QtScheduler system;
        core::Scheduler &use() const { return target ? *target : const_cast<core::QtScheduler &>(system); }
        qint64 nowMilliseconds() const override { return use().nowMilliseconds(); }
        qint64 nowMicroseconds() const override { return use().nowMicroseconds(); }
        TimerId start(int delayMs, std::function<void()> fire) override
        {
            return use().start(delayMs, std::move(fire));
        }
        void cancel(TimerId id) override { use().cancel(id); }
    };

    bool canGoOn(int generation) const { return _open && _active && generation == _generation; }
    void runStartup(int generation);
    void startupOffer(int generation);
    void startupLessons(int generation);
    void startupHistory(int generation);
    void creditTick();
    void scheduleCreditTick();
    void profileUpdated();
    void publishSurface();
    void syncSummaryClock();
    void summaryTick();
    void considerRating(const QString &packId);
    void takeRoute(const QVariant &routeArgs);
    void syncFooter(const ChatUiState &state);
    void syncSlowResponse();

    ChatControllerBase &_chat;
    ChatRenderItemModel &_items;
    ChatPageServices _services;
    std::shared_ptr<ChatJourneyLessons> _lessons;
    std::shared_ptr<AgentRatingPrompt> _rating;
    Clock _clock;
    ChatMessageList _list;
    TypingIndicatorController _typing{_clock};
    ApprovalBannerModel _approvalBanners;
    ScheduledResultActions _scheduled;
    MessageActionsController _actions;
    std::function<void()> _removeTerminalListener;
    bool _restoreScheduled = false;

    bool _open = false;
    bool _active = true;
    bool _visible = true;
    bool _userTouched = false;
    int _generation = 0;
    QString _ownerKey;
    QString _route = QStringLiteral("/chat");
    QVariant _routeArgs;
    bool _hasRoute = false;
    QString _routeConversationId;      // as the route gives it
    std::optional<QString> _pendingId; // normalised, until the state shows it
    QString _currentId;
    QSet<QString> _enteredSummaries;
    int _creditTicks = 0;
    core::Scheduler::TimerId _creditTimer = 0;
    int _lastRevision = 0;
    // The profile's values as last read: reading the profile can rebuild it (a user who signed
    // out) and announce a change, which a getter must not do while a binding reads it.
    std::optional<QString> _greeting;
    qint64 _balance = 0;
    qint64 _summaryClock = 0;
    core::Scheduler::TimerId _summaryTimer = 0;
    QString _ratingPackId;
    QMetaObject::Connection _profileConnection;
    QMetaObject::Connection _motionConnection;
    QMetaObject::Connection _sideBarConnection;
    QMetaObject::Connection _pinConnection;
    QPointer<NotificationResponseTracker> _tracker;
    bool _destroying = false;
    std::optional<NotificationResponseWork> _slowResponse;
};

} // namespace osvara::chat
