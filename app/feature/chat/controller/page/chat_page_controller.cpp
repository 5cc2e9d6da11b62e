/*
 * Runs the chat page from open() to close() and ties the chat's state to the parts around the
 * timeline. uiStateChanged() passes a new state to the list and, while the page is open, to the
 * footer, the summary clock and the slow-response card. open() starts a chain: runStartup(),
 * startupOffer(), startupLessons(), startupHistory(), where a step waits for the future of the one
 * before. The chain carries a generation number that open() and close() both change and that
 * canGoOn() is given after the waits. Services come through setServices() and may be absent.
 */
#include "feature/chat/controller/page/chat_page_controller.h"

#include "core/platform/motion_policy.h"
#include "core/routes/route_keys.h"
#include "core/toast/qent_toast.h"
#include "core/utils/qent_date_time_service.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/interactive_input/interactive_input_controller.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/timeline/timeline_rows.h"
#include "feature/chat/controller/timeline/work_summary_text.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/chat_route_args.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Gives "no conversation" a single form: " a " becomes "a", and a blank id becomes an empty
// optional.
std::optional<QString> normalised(const QString &id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

Q_LOGGING_CATEGORY(lcMessageActions, "osvara.chat.messageActions")

} // namespace

// The callbacks look up the services when they are called, so those handed over later by
// setServices() take effect without rebuilding the parts. The disabled lessons and the rating that
// does not prompt let later code call both without a null test.
ChatPageController::ChatPageController(ChatControllerBase &chat, ChatRenderItemModel &items, QObject *parent)
    : QObject(parent), _chat(chat), _items(items), _lessons(std::make_shared<DisabledJourneyLessons>()),
      _rating(std::make_shared<NeverAgentRatingPrompt>()), _list(_clock),
      _approvalBanners(_clock, {[this](const QString &id, const QString &decision) {
                                    _chat.resolveApproval(id, decision);
                                },
                                [this](const QString &id, const QString &conversationId) {
                                    _chat.dismissPendingApproval(id, conversationId);
                                }}),
      _scheduled(_clock, {[this] { return _chat.uiState().messages; },
                          [this](const ScheduledTaskRun &run) {
                              if (_services.openRunReport)
                                  _services.openRunReport(run);
                          }}),
      _actions({[this] { return _chat.uiState().messages; },
                [this](const ChatMessage &m) { return _chat.deleteSingleMessage(m); },
                [this](const QString &text) {
                    // A given service comes first; without one the text goes to the system
                    // clipboard, if the application has one.
                    if (_services.copyText)
                        _services.copyText(text);
                    else if (QClipboard *clipboard = QGuiApplication::clipboard())
                        clipboard->setText(text);
                },
                [this](const QString &m) {
                    if (_services.showSuccess)
                        _services.showSuccess(m);
                    else
                        core::QentToast::showSuccess(m);
                },
                [this](const QString &m) {
                    if (_services.showError)
                        _services.showError(m);
                    else
                        core::QentToast::showError(m);
                },
                [](const std::optional<ChatDateTime> &at) {
                    return core::QentDateTimeService::dateTimeFromNow(
                        at ? std::optional<QDateTime>(at->toQDateTime()) : std::nullopt);
                },
                [](const core::QentAppException &e) {
                    qCWarning(lcMessageActions) << "Deleting a message failed:" << e.message;
                }})
{
    // The list asks the chat afresh at each decision rather than keeping its own copy of these
    // answers.
    _list.setHistory({[this](int limit) { return _chat.loadOlderHistory(limit); },
                      [this] { return _chat.canLoadOlderHistory(); },
                      [this] { return _chat.uiState().loadingMessages; }});
}

ChatPageController::~ChatPageController()
{
    // The chat controller that owns this page is going too: its parts may already be gone.
    _destroying = true;
    // close() ends in syncSlowResponse(), which would read the chat; the flag set above makes it
    // return first.
    close();
    _list.dispose();
}

bool ChatPageController::reducedMotion() const
{
    // A motion policy, when given, outranks the plain flag.
    return _services.motion ? _services.motion->reducedMotion() : _services.reducedMotion;
}

void ChatPageController::setServices(ChatPageServices services)
{
    // Read before the services are replaced, since reducedMotion() depends on them; the signal
    // below then reports a real change only.
    const bool wasReduced = reducedMotion();
    _services = std::move(services);
    // The old connection goes first here and for the side bar and the profile, or signals from
    // replaced services would still arrive.
    disconnect(_motionConnection);
    if (_services.motion)
        _motionConnection = connect(_services.motion, &core::MotionPolicy::reducedMotionChanged, this,
                                    &ChatPageController::reducedMotionChanged);
    if (reducedMotion() != wasReduced)
        emit reducedMotionChanged();
    _clock.target = _services.scheduler;
    _lessons = _services.lessons ? _services.lessons : std::make_shared<DisabledJourneyLessons>();
    _rating = _services.rating ? _services.rating : std::make_shared<NeverAgentRatingPrompt>();
    _list.setReports(_services.surfaces);
    disconnect(_sideBarConnection);
    if (_services.workspace)
        _sideBarConnection = connect(_services.workspace, &WorkspaceSlots::sideBarOpenChanged, this,
                                     &ChatPageController::syncSlowResponse);
    emit notificationOffersChanged();
    _scheduled.setReplyContext(_services.replyContext);
    disconnect(_profileConnection);
    if (_services.profile) {
        // The baseline for profileUpdated(): credits loaded before this page received the profile
        // are not taken for a new load.
        _lastRevision = _services.profile->successfulLoadRevision();
        _profileConnection = connect(_services.profile.get(), &ChatProfileCredits::changed, this,
                                     &ChatPageController::profileUpdated);
    }
    // Shows the new profile's balance and greeting at once, without waiting for its next change.
    readProfile();
}

void ChatPageController::setResponseTracker(NotificationResponseTracker *tracker)
{
    // Drops every connection from the old tracker to this page. A null tracker is accepted and
    // leaves no slow response to show.
    if (_tracker)
        disconnect(_tracker, nullptr, this, nullptr);
    _tracker = tracker;
    if (_tracker)
        connect(_tracker, &NotificationResponseTracker::changed, this, &ChatPageController::syncSlowResponse);
    syncSlowResponse();
}

QUrl ChatPageController::notificationSlotSource() const
{
    return _services.notificationOffers ? _services.notificationOffers->slotSource() : QUrl();
}

QObject *ChatPageController::notificationAccess() const
{
    return _services.notificationOffers ? _services.notificationOffers->access() : nullptr;
}

// An offer gives way to whatever else wants the user's attention: an open side bar, guidance, a
// pending approval, a failure to act on or a visible interactive pin. syncSlowResponse() and the
// onboarding offer share this test.
bool ChatPageController::canOfferNotifications() const
{
    if (!_open || !_active)
        return false;
    if (_services.workspace && _services.workspace->sideBarOpen())
        return false;
    if (_lessons->guidanceActive())
        return false;
    const ChatUiState &state = _chat.uiState();
    if (!state.approvals.isEmpty() || state.hasActionableFailure)
        return false;
    const InteractiveInputController *interactive = _chat.interactive();
    return !(interactive && interactive->pin().visible);
}

void ChatPageController::setNotificationView(QObject *view)
{
    if (_services.notificationOffers)
        _services.notificationOffers->setView(view);
}

void ChatPageController::dismissSlowResponse()
{
    if (_services.notificationOffers)
        _services.notificationOffers->dismissSlowResponse();
}

void ChatPageController::syncSlowResponse()
{
    if (_destroying)
        return;
    // The interactive controller may not exist on early calls, so the connection is tried here
    // until it succeeds, and then made no second time.
    if (!_pinConnection && _chat.interactive())
        _pinConnection = connect(_chat.interactive(), &InteractiveInputController::pinChanged, this,
                                 &ChatPageController::syncSlowResponse);
    std::optional<NotificationResponseWork> next;
    const ChatUiState &state = _chat.uiState();
    // If any condition fails, next stays empty, which takes down a card that was showing.
    if (_tracker && _services.notificationOffers && state.turnActive && canOfferNotifications())
        next = _tracker->eligible(state.conversationId.trimmed());
    if (next == _slowResponse)
        return;
    _slowResponse = next;
    emit slowResponseChanged();
}

void ChatPageController::readProfile()
{
    // A negative balance reads as 0, as does a missing profile, which also gives the greeting for
    // an empty name.
    const qint64 balance = _services.profile ? std::max<qint64>(0, _services.profile->balanceCredits()) : 0;
    const QString greeting =
        emptyChatGreeting(greetingFirstName(_services.profile ? _services.profile->fullName() : QString()));
    // The first call gets past this even with a balance of 0, because no greeting is stored yet.
    if (balance == _balance && greeting == _greeting)
        return;
    _balance = balance;
    _greeting = greeting;
    emit profileChanged();
}

qint64 ChatPageController::balanceCredits() const
{
    return _balance;
}

QString ChatPageController::greeting() const
{
    return _greeting ? *_greeting : emptyChatGreeting(greetingFirstName(QString()));
}

bool ChatPageController::cronConversation() const
{
    // Trimmed and lowercased first, so " Cron:42" matches too.
    return _chat.uiState().conversationId.trimmed().toLower().startsWith(u"cron:"_s);
}

void ChatPageController::takeRoute(const QVariant &routeArgs)
{
    _routeArgs = routeArgs;
    const auto args =
        routeArgs.isValid() && !routeArgs.isNull() ? ChatRouteArgs::fromObject(routeArgs) : std::nullopt;
    // Kept apart from the id, so that a route with an empty id differs from no route at all.
    _hasRoute = args.has_value();
    _routeConversationId = args ? args->conversationId : QString();
    // A route's id stays pending until the chat reaches that conversation; until then it is the
    // current id, whatever the chat still shows. Without one, the chat's own conversation is
    // current.
    _pendingId = normalised(_routeConversationId);
    _currentId = _pendingId ? *_pendingId : _chat.uiState().conversationId.trimmed();
}

void ChatPageController::open(const QVariant &routeArgs, bool visible)
{
    // Opening twice must first release the earlier visit's timers, listener and surface key.
    if (_open)
        close();
    _open = true;
    _active = true;
    _userTouched = false;
    _visible = visible;
    _creditTicks = 0;
    // A fresh key per visit: updates and the final clear name the same owner, distinct from an
    // earlier visit.
    _ownerKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const int generation = ++_generation;
    // Has to come before publishSurface(), which sends the current id set here.
    takeRoute(routeArgs);
    scheduleCreditTick();
    publishSurface();
    syncSummaryClock();
    syncFooter(_chat.uiState());
    if (_services.scheduledRuns) {
        // The call returns the function that removes the listener; close() runs it.
        _removeTerminalListener = _services.scheduledRuns->addTerminalListener([this] {
            if (_open && _active)
                _chat.loadConversationList();
        });
    }
    if (_services.notificationOffers)
        _services.notificationOffers->refreshAccess();
    syncSlowResponse();
    // The start-up sequence begins once the work that opened the page has returned.
    _clock.start(0, [this, generation] { runStartup(generation); });
}

void ChatPageController::setRoute(const QVariant &routeArgs)
{
    if (!_open)
        return;
    const auto args =
        routeArgs.isValid() && !routeArgs.isNull() ? ChatRouteArgs::fromObject(routeArgs) : std::nullopt;
    const QString id = args ? args->conversationId : QString();
    // The second test catches a change between no route and a route whose id is empty, where the
    // ids are equal.
    if (id == _routeConversationId && args.has_value() == _hasRoute)
        return;
    // Nothing is loaded here. startupHistory() reads the stored route when it runs, so a route set
    // before that step is the one it loads.
    takeRoute(routeArgs);
    publishSurface();
}

void ChatPageController::setVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    if (_open)
        publishSurface();
}

void ChatPageController::setActive(bool active)
{
    if (!_open || active == _active)
        return;
    _active = active;
    // Activation publishes the surface again, while the card is checked in both directions, since
    // an inactive page may not offer notifications.
    if (active)
        publishSurface();
    syncSlowResponse();
}

// True means the key was used up. A held Escape counts once, so its repeats do not close further
// guidance; Back goes through backRequested() without that filter.
bool ChatPageController::keyPressed(int key, bool autoRepeat)
{
    if (key == Qt::Key_Back)
        return backRequested();
    if (key != Qt::Key_Escape || autoRepeat || !_open || !_lessons->dismissibleGuidance())
        return false;
    _lessons->dismissGuidance();
    return true;
}

bool ChatPageController::backRequested()
{
    if (!_open || !_lessons->dismissibleGuidance())
        return false;
    _lessons->dismissGuidance();
    return true;
}

void ChatPageController::close()
{
    if (!_open)
        return;
    // Cleared before the steps below, so syncSlowResponse() at the end sees a closed page and
    // removes the card.
    _open = false;
    _active = false;
    // Start-up steps and rating requests still waiting belong to the old generation from here on.
    ++_generation;
    if (_creditTimer)
        _clock.cancel(_creditTimer);
    _creditTimer = 0;
    if (_summaryTimer)
        _clock.cancel(_summaryTimer);
    _summaryTimer = 0;
    if (_services.surfaces.clearChatSurface)
        _services.surfaces.clearChatSurface(_ownerKey);
    // The member is emptied before the function runs, so the removal cannot happen twice.
    if (_removeTerminalListener)
        std::exchange(_removeTerminalListener, {})();
    _typing.hide();
    _approvalBanners.clear();
    _actions.close();
    syncSlowResponse();
}

void ChatPageController::syncFooter(const ChatUiState &state)
{
    // An active turn without a label shows "Working...". A closed page hides the indicator and,
    // below, hands over an empty list, which drops the banners.
    if (_open && state.turnActive)
        _typing.show(state.activityLabel.isEmpty() ? u"Working..."_s : state.activityLabel);
    else
        _typing.hide();
    _approvalBanners.update(_open ? state.approvals : QList<PendingApproval>());
}

void ChatPageController::openAgent(const QString &packId)
{
    const QString id = packId.trimmed();
    if (id.isEmpty() || !_services.navigate)
        return;
    _services.navigate(core::routes::serviceDetail, QVariantMap{{u"packId"_s, id}});
}

void ChatPageController::runStartup(int generation)
{
    if (!canGoOn(generation))
        return;
    if (_services.workspace)
        _services.workspace->setSideBarOpen(false);
    // Neither call is awaited; the chain waits for the conversation list, because the lessons are
    // told whether any conversation exists.
    if (_services.profile) {
        _services.profile->refreshUser();
        _services.profile->loadCredits();
    }
    _chat.loadConversationList().onFinished(this, [this, generation](const core::Done &) {
        if (!canGoOn(generation))
            return;
        // The end of the frame in progress.
        _clock.start(0, [this, generation] {
            if (!canGoOn(generation))
                return;
            startupOffer(generation);
        });
    });
}

void ChatPageController::startupOffer(int generation)
{
    // The shared next step: taken directly when there are no offers, or after the offer is
    // answered, whether or not a sheet was shown.
    const auto lessons = [this, generation] {
        if (!canGoOn(generation))
            return;
        _lessons->load(!_chat.uiState().conversations.isEmpty())
            .onFinished(this, [this, generation](const core::Done &) { startupLessons(generation); });
    };
    if (!_services.notificationOffers) {
        lessons();
        return;
    }
    // The offers hold this test and may ask it after the page is gone, so the pointer is checked
    // first. A user who has already touched the page gets no sheet.
    QPointer<ChatPageController> self(this);
    auto canOffer = [self, generation] {
        return self && self->canGoOn(generation) && !self->_userTouched && self->canOfferNotifications();
    };
    _services.notificationOffers->considerPostOnboarding(std::move(canOffer))
        .onFinished(this, [lessons](const bool &) { lessons(); });
}

void ChatPageController::startupLessons(int generation)
{
    if (!canGoOn(generation))
        return;
    if (!_lessons->firstUseLessonOffered()) {
        startupHistory(generation);
        return;
    }
    // The offer can lapse during the delay, so it is checked again. With or without a lesson, the
    // chain goes on to startupHistory(), so the route's conversation still loads.
    _clock.start(lessonDelayMs, [this, generation] {
        if (!canGoOn(generation))
            return;
        if (!_lessons->firstUseLessonOffered()) {
            startupHistory(generation);
            return;
        }
        _lessons->startFirstUseLessonIfEligible().onFinished(
            this, [this, generation](const bool &) { startupHistory(generation); });
    });
}

void ChatPageController::startupHistory(int generation)
{
    if (!canGoOn(generation) || !_hasRoute)
        return;
    // Taken before the load, so the reply context applied afterwards belongs to the route that was
    // loaded, even if setRoute() changes it meanwhile.
    const auto args = ChatRouteArgs::fromObject(_routeArgs);
    _chat.loadHistory(_routeConversationId)
        .onFinished(this, [this, generation, args](const OlderHistoryLoadResult &) {
            if (!canGoOn(generation))
                return;
            // Waits for the history to finish loading. A route without a reply context clears the
            // earlier one by setting none.
            if (_services.replyContext)
                _services.replyContext->set(args ? args->replyContext : std::nullopt);
            _scheduled.restoreReplyContext(args && args->replyContext
                                               ? std::optional<QString>(args->replyContext->scheduledRunId)
                                               : std::nullopt);
        });
}

void ChatPageController::scheduleCreditTick()
{
    _creditTimer = _clock.start(creditTickMs, [this] {
        _creditTimer = 0;
        if (!_open)
            return;
        // The timer fires once, so it is started again here, before the work: if that work closes
        // the page, close() finds the new timer to cancel.
        scheduleCreditTick();
        creditTick();
    });
}

void ChatPageController::creditTick()
{
    if (!_active)
        return;
    ++_creditTicks;
    // Credits load on active ticks 6, 12 and so on, but on each active tick while a failure waits
    // for action, so a top-up is noticed sooner. Inactive ticks are not counted.
    if (_services.profile && (_chat.uiState().hasActionableFailure || _creditTicks % 6 == 0))
        _services.profile->loadCredits();
}

void ChatPageController::profileUpdated()
{
    readProfile();
    const int revision = _services.profile->successfulLoadRevision();
    // The profile also signals changes that are not loads. Only a new revision with a positive
    // balance can resolve low-credit failures, and the revision is stored either way, so one load
    // is acted on once.
    const bool newLoad = revision != _lastRevision;
    _lastRevision = revision;
    if (newLoad && _services.profile->balanceCredits() > 0 && _chat.uiState().hasActionableFailure)
        _chat.resolveRecoveredLowCreditFailures(_services.profile->balanceCredits());
}

void ChatPageController::publishSurface()
{
    if (_open && _services.surfaces.updateChatSurface)
        _services.surfaces.updateChatSurface(_currentId, _route, _ownerKey, _visible);
}

// True the first time an id comes up and false after that, also across visits, since close() keeps
// the set. An empty id identifies nothing, so it is let through and not stored.
bool ChatPageController::enterSummary(const QString &messageId)
{
    if (messageId.isEmpty())
        return true;
    if (_enteredSummaries.contains(messageId))
        return false;
    _enteredSummaries.insert(messageId);
    return true;
}

QString ChatPageController::workingHeader(qint64 startedAtMs, qint64 clockMs) const
{
    // With no known start the elapsed time is 0, and a start later than the clock is held at 0 as
    // well. A start of 5,000 and a clock of 12,000 give 7,000 ms.
    const qint64 start = startedAtMs > 0 ? startedAtMs : clockMs;
    return workHeaderText(true, formatElapsedDuration(std::max<qint64>(0, clockMs - start)));
}

void ChatPageController::syncSummaryClock()
{
    const bool running = _open && _items.hasActiveWork();
    if (!running) {
        if (_summaryTimer)
            _clock.cancel(_summaryTimer);
        _summaryTimer = 0;
        return;
    }
    // Called on each state change of an open page, so a running timer is left alone; restarting it
    // would keep putting off the next tick.
    if (_summaryTimer)
        return;
    // Ticks of at least a second can run ahead of the wall clock: work that resumes (after a
    // reconnect) keeps the clock where it was rather than setting it back.
    _summaryClock = std::max(_summaryClock, _clock.nowMilliseconds());
    emit summaryClockChanged();
    _summaryTimer = _clock.start(summaryTickMs, [this] { summaryTick(); });
}

void ChatPageController::summaryTick()
{
    // The fired timer's id is cleared before the check, so that syncSummaryClock() can start a new
    // one when work resumes.
    _summaryTimer = 0;
    if (!_open || !_items.hasActiveWork())
        return;
    // At least a second per tick, and the wall clock again after a late one.
    _summaryClock = nextElapsedClock(_summaryClock, _clock.nowMilliseconds());
    emit summaryClockChanged();
    _summaryTimer = _clock.start(summaryTickMs, [this] { summaryTick(); });
}

void ChatPageController::uiStateChanged(const ChatUiState &previous, const ChatUiState &next,
                                        const TimelineChange &change)
{
    // The list follows the timeline even while the page is closed; the parts after the open check
    // do not.
    _list.timelineChanged(change, next.conversationId);
    if (previous.conversationId != next.conversationId)
        emit conversationChanged();
    if (!_open)
        return;
    syncSummaryClock();
    syncFooter(next);
    syncSlowResponse();
    if (!_active)
        return;
    // With route b opened while the chat still shows a, updates for a leave the published surface
    // on b. Once b arrives the wait ends, and a later move to c publishes c.
    if (!_pendingId || next.conversationId == *_pendingId) {
        _pendingId.reset();
        if (_currentId != next.conversationId) {
            _currentId = next.conversationId;
            publishSurface();
        }
    }
    // The reply context belongs to the conversation being left.
    if (previous.conversationId != next.conversationId && _services.replyContext)
        _services.replyContext->clear();
    if (!next.loadingMessages && _services.replyContext && !_services.replyContext->context() &&
        !_restoreScheduled) {
        // Several state changes in a row share one restore.
        _restoreScheduled = true;
        const int generation = _generation;
        _clock.start(0, [this, generation] {
            // Reset before the check, or a restore dropped there would block the later ones.
            _restoreScheduled = false;
            // Rows held from before a history load that began meanwhile are not the whole
            // conversation (the newest run alone, say); the load's end asks again.
            if (canGoOn(generation) && !_chat.uiState().loadingMessages)
                _scheduled.restoreReplyContext();
        });
    }
    // Runs once as a turn ends, not on each idle state: what the turn may have changed, such as
    // the journey and the credits, is loaded again.
    if (previous.turnActive && !next.turnActive) {
        _lessons->loadJourney();
        if (_services.profile)
            _services.profile->loadCredits();
        if (!next.messages.isEmpty())
            _lessons->maybeStartContextualLesson(u"conversationHistory"_s, u"first_conversation"_s);
        if (_services.workspace) {
            const QString pack =
                _services.workspace->takePendingAgentRatingPack().value_or(QString()).trimmed();
            if (!pack.isEmpty())
                considerRating(pack);
        }
    }
}

void ChatPageController::considerRating(const QString &packId)
{
    const int generation = _generation;
    _rating->load(packId).onFinished(this, [this, generation, packId](const bool &shouldPrompt) {
        if (!canGoOn(generation) || !shouldPrompt)
            return;
        // The prompt appears after it has been recorded as shown, and both waits are followed by a
        // check that the page can still go on.
        _rating->markPromptShown(packId).onFinished(this, [this, generation, packId](const core::Done &) {
            if (!canGoOn(generation))
                return;
            _ratingPackId = packId;
            emit ratingPromptChanged();
        });
    });
}

void ChatPageController::finishRating(int rating)
{
    const QString pack = _ratingPackId;
    if (pack.isEmpty())
        return;
    // Cleared before the signal and the save, so a second call finds no pack and returns.
    _ratingPackId.clear();
    emit ratingPromptChanged();
    // A value outside 1 to 5, such as 0, closes the prompt without saving a rating.
    if (rating >= 1 && rating <= 5 && _open && _active)
        _rating->save(pack, rating);
}

} // namespace osvara::chat
