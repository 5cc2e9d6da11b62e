/*
 * Runs the shell around one state value that is copied, changed and swapped in through setState,
 * which notifies only on a real difference. Selections, new work, agents and shell intents all
 * take that path, then store the destination and, when Work has just been built, open the waiting
 * conversation. Chat snapshots, page coverage and application resumes feed a separate milestone
 * flow that lets one milestone through at a time. Construction restores the state, firstFrameShown
 * attaches to the intents, and dispose ends it all; callbacks that finish later check the disposed
 * flag before they act.
 */
#include "feature/home/controller/main_shell_controller.h"

#include "core/routes/route_keys.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/chat_route_args.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QTextBoundaryFinder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::home {

using core::ShellDestination;
using core::ShellIntent;

namespace {
// Plain int copies, because indexes arrive from QML and storage as int. Range checks and the clamp
// rely on kDiscover being the lowest and kJourney the highest.
constexpr int kDiscover = int(ShellDestination::Discover);
constexpr int kWork = int(ShellDestination::Work);
constexpr int kScheduled = int(ShellDestination::Scheduled);
constexpr int kJourney = int(ShellDestination::Journey);

// Trims, and turns blank text into no value, so callers test one condition for both missing and
// blank.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}
} // namespace

// Discover has no flag because it counts as built from the start; an unknown index counts as not
// built.
bool MainShellUiState::isBuilt(int destination) const
{
    switch (destination) {
    case kDiscover:
        return true;
    case kWork:
        return workBuilt;
    case kScheduled:
        return scheduledBuilt;
    case kJourney:
        return journeyBuilt;
    default:
        return false;
    }
}

QString MainShellController::accountLabelOf(const QString &fullName, const QString &email)
{
    if (QString name = fullName.trimmed(); !name.isEmpty())
        return name;
    if (QString mail = email.trimmed(); !mail.isEmpty())
        return mail;
    return u"Account"_s;
}

// Cuts at a grapheme boundary, not after one QChar, so a letter with a combining mark or a
// surrogate pair stays whole. "zoe" gives "Z".
QString MainShellController::avatarLetterOf(const QString &label)
{
    const QString text = label.trimmed().isEmpty() ? u"Account"_s : label.trimmed();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

// The account id is read from the _services member because the parameter has already been moved
// from. That relies on _services being declared before _accountId, since members are initialised
// in declaration order.
MainShellController::MainShellController(Services services, int initialIndex,
                                         const std::optional<QVariantMap> &initialChatArgs, QObject *parent)
    : QObject(parent), _services(std::move(services)), _accountId(nonBlank(_services.accountId))
{
    // desktopRoute uses the table without a null check, so one must exist from here on.
    if (!_services.routes)
        _services.routes = std::make_shared<core::RouteGenerator>();
    MainShellUiState s;
    // 1. The destination: the stored one when the route asks for Discover.
    int index = initialIndex;
    // Any other requested destination wins over the stored one. A missing or non-numeric stored
    // value leaves ok false and keeps Discover.
    if (initialIndex == kDiscover) {
        if (const auto key = destinationKey(); key && _services.read) {
            bool ok = false;
            const int stored = _services.read(*key).value_or(QString()).toInt(&ok);
            if (ok)
                index = stored;
        }
    }
    // A stored number outside the range is pulled to the nearest end, so 9 becomes Journey.
    s.index = std::clamp(index, kDiscover, kJourney);
    // 3. The chat: the route's conversation, else the stored one.
    if (initialChatArgs) {
        s.chatArgs = *initialChatArgs;
        s.hasChatArgs = true;
    } else if (const auto key = conversationKey(); key && _services.read) {
        // chatStateChanged stores an empty text when the chat has no conversation; nonBlank reads
        // that back as nothing to restore.
        if (const auto stored = nonBlank(_services.read(*key))) {
            s.chatArgs = QVariantMap{{u"conversationId"_s, *stored}};
            s.hasChatArgs = true;
        }
    }
    // 5. The starting destination is built.
    markBuilt(s, s.index);
    s.accountLabel = accountLabelOf(_services.fullName, _services.email);
    s.avatarLetter = avatarLetterOf(s.accountLabel);
    _state = s;
    // Taken now so that the first chatStateChanged has a true previous busy value to compare with.
    if (_services.chatSnapshot)
        _chat = _services.chatSnapshot();
    // Has to follow the assignment to _state, which openBuiltChat reads. The argument is false
    // because Work was not built before this constructor.
    if (_state.workBuilt)
        openBuiltChat(false);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState st) {
        if (st == Qt::ApplicationActive)
            applicationResumed();
    });
}

// After close this second dispose returns at once; a shell deleted directly by its parent is still
// detached here.
MainShellController::~MainShellController()
{
    dispose();
}

// Without an account id there is no key, so nothing is read or stored. For id "42" the key is
// "macos_workspace_v2_42_destination".
std::optional<QString> MainShellController::destinationKey() const
{
    if (!_accountId)
        return std::nullopt;
    return keyPrefix + *_accountId + u"_destination"_s;
}

std::optional<QString> MainShellController::conversationKey() const
{
    if (!_accountId)
        return std::nullopt;
    return keyPrefix + *_accountId + u"_conversation"_s;
}

QDateTime MainShellController::now() const
{
    return _services.now ? _services.now() : QDateTime::currentDateTime();
}

// Flags are only ever set here, so a destination once built stays built when the user moves to
// another.
void MainShellController::markBuilt(MainShellUiState &next, int index)
{
    if (index == kWork)
        next.workBuilt = true;
    else if (index == kScheduled)
        next.scheduledBuilt = true;
    else if (index == kJourney)
        next.journeyBuilt = true;
}

void MainShellController::setState(MainShellUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void MainShellController::storeDestination(const QString &value)
{
    if (const auto key = destinationKey(); key && _services.store)
        _services.store(*key, value);
}

// The caller passes whether Work was built before its own state change, so the flag must be
// captured before setState. Work that was already built keeps the conversation it shows.
void MainShellController::openBuiltChat(bool workWasBuilt)
{
    // Work is built with the shell's chat arguments: its chat opens that conversation.
    if (workWasBuilt || !_state.workBuilt || !_state.hasChatArgs || !_services.openConversation)
        return;
    const auto args = chat::ChatRouteArgs::fromObject(QVariant(_state.chatArgs));
    if (args)
        _services.openConversation(args->conversationId);
}

void MainShellController::firstFrameShown()
{
    if (_disposed || _attachedOnce)
        return;
    // The page may report its first frame more than once; a second attach would deliver each
    // intent twice.
    _attachedOnce = true;
    if (_services.intents)
        _token = _services.intents->attach([this](const ShellIntent &intent) { applyShellIntent(intent); });
    if (_disposed)
        return;
    if (_services.setCatalogLinksReady)
        _services.setCatalogLinksReady(true);
    loadJourney().onFinished(this, [this](const core::Done &) {
        if (!_disposed)
            tryShowMilestone();
    });
}

// An index out of range is ignored, not clamped. Selecting the current destination leaves the
// state equal, so no stateChanged goes out, and destinationRootRequested is what tells the
// navigator.
void MainShellController::select(int index)
{
    if (_disposed || index < kDiscover || index > kJourney)
        return;
    // Each selection of Discover reloads the journey, also when it is already shown; the result is
    // not awaited.
    if (index == kDiscover)
        loadJourney();
    const bool again = index == _state.index;
    const bool workWasBuilt = _state.workBuilt;
    MainShellUiState next = _state;
    markBuilt(next, index);
    next.index = index;
    setState(std::move(next));
    openBuiltChat(workWasBuilt);
    storeDestination(QString::number(index));
    if (again)
        emit destinationRootRequested(index);
}

// The order matters: the restored conversation is dropped and the messages are cleared before Work
// is shown, and the focus is requested only after the switch.
void MainShellController::newWork()
{
    if (_disposed)
        return;
    // The conversation restored at start would otherwise open when Work is first built, and the
    // first message written in the new work would go into it.
    if (_state.hasChatArgs) {
        MainShellUiState next = _state;
        next.chatArgs = {};
        next.hasChatArgs = false;
        setState(std::move(next));
    }
    if (_services.clearMessages)
        _services.clearMessages();
    select(kWork);
    if (_services.workspaceSlots)
        _services.workspaceSlots->requestWorkComposerFocus();
}

// Leaves the draft in the workspace slots before the state changes, so a Work page built in answer
// to stateChanged can already find it. Unlike select, it does not ask Work to return to its root
// page.
void MainShellController::openAgent(const chat::SelectedMiniApp &agent)
{
    if (_disposed)
        return;
    if (_services.workspaceSlots)
        _services.workspaceSlots->setPendingMiniAppComposerDraft(
            chat::PendingMiniAppComposerDraft{agent, QString()});
    const bool workWasBuilt = _state.workBuilt;
    MainShellUiState next = _state;
    next.workBuilt = true;
    next.index = kWork;
    setState(std::move(next));
    openBuiltChat(workWasBuilt);
    storeDestination(u"1"_s);
}

void MainShellController::applyShellIntent(const ShellIntent &intent)
{
    // A shell that is no longer on screen ignores what still reaches it.
    if (_disposed)
        return;
    const bool workWasBuilt = _state.workBuilt;
    const int index = int(intent.destination);
    if (index == kDiscover)
        loadJourney();
    MainShellUiState next = _state;
    markBuilt(next, index);
    next.index = index;
    // Arguments replace the previous ones as a whole; an intent without any keeps what the state
    // holds.
    if (intent.chatArgs) {
        next.chatArgs = *intent.chatArgs;
        next.hasChatArgs = true;
    }
    setState(std::move(next));
    storeDestination(QString::number(index));
    if (intent.chatArgs) {
        // A built Work reloads the conversation and then applies the reply context. Otherwise the
        // conversation opens only if this intent has just built Work; with another destination the
        // arguments wait in the state until Work is first built.
        if (workWasBuilt)
            loadChatIntent(*intent.chatArgs);
        else
            openBuiltChat(false);
    }
    if (intent.servicePackId || intent.scheduledTaskId || intent.creatorSkill) {
        // Copied by value, because the queued call runs after this function has returned and the
        // intent reference may no longer be valid.
        const auto packId = intent.servicePackId;
        const auto skill = intent.creatorSkill;
        const auto taskId = intent.scheduledTaskId;
        const QString runId = intent.scheduledRunId.value_or(QString());
        // After the next frame, once the destination's navigator exists.
        QMetaObject::invokeMethod(
            this,
            [this, packId, skill, taskId, runId] {
                if (_disposed)
                    return;
                // The three pushes are independent, so one intent can cause several. Their target
                // is fixed by the kind of page, not by the intent's destination.
                if (packId)
                    emit pushRequested(kDiscover, core::routes::serviceDetail,
                                       QVariantMap{{u"packId"_s, *packId}});
                if (skill)
                    emit pushRequested(kDiscover, core::routes::creatorPromptDetail, *skill);
                if (taskId)
                    emit pushRequested(kScheduled, core::routes::scheduledTaskDetails,
                                       QVariantMap{{u"taskId"_s, *taskId}, {u"runId"_s, runId}});
            },
            Qt::QueuedConnection);
    }
}

void MainShellController::loadChatIntent(const QVariantMap &map)
{
    const auto args = chat::ChatRouteArgs::fromObject(QVariant(map));
    if (!args || !_services.loadConversation)
        return;
    // Numbers the load. If intents 1 and 2 overlap, the counter is 2 when load 1 finishes, so load
    // 1 is dropped whichever ends first.
    const int generation = ++_chatIntentGeneration;
    const QString id = args->conversationId;
    const auto reply = args->replyContext;
    _services.loadConversation(id).onFinished(this, [this, generation, id, reply](const core::Done &) {
        // Only the latest chat intent applies its reply context, and only to its own conversation.
        if (_disposed || generation != _chatIntentGeneration)
            return;
        // Compares with the last snapshot from chatStateChanged, so the reply context is skipped
        // if the user has moved to another conversation or the snapshot has not arrived yet.
        if (_chat.conversationId.value_or(QString()).trimmed() != id)
            return;
        if (_services.applyReplyContext)
            _services.applyReplyContext(reply);
    });
}

void MainShellController::chatStateChanged(const ShellChatSnapshot &next)
{
    if (_disposed)
        return;
    const ShellChatSnapshot previous = _chat;
    // Replaced before the milestone check below, because chatBlocksMilestone reads the busy flag
    // from _chat.
    _chat = next;
    // The last id starts empty, so a first snapshot without a conversation writes nothing and the
    // stored one survives the start. A later change to none stores an empty text.
    if (next.conversationId != _lastConversationId) {
        _lastConversationId = next.conversationId;
        if (const auto key = conversationKey(); key && _services.store)
            _services.store(*key, next.conversationId.value_or(QString()));
    }
    // Only the change from busy to idle counts. The attempt is queued so that the chat finishes
    // its current notification first.
    if (previous.busy && !next.busy) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!_disposed)
                    tryShowMilestone();
            },
            Qt::QueuedConnection);
    }
}

void MainShellController::setOnTop(bool onTop)
{
    if (_disposed || onTop == _onTop)
        return;
    _onTop = onTop;
    // Coming back on top retries a milestone that was held back; it does not claim a new one by
    // itself when none is pending.
    if (onTop && _pendingMilestone) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!_disposed)
                    tryShowMilestone();
            },
            Qt::QueuedConnection);
    }
}

void MainShellController::applicationResumed()
{
    if (_disposed)
        return;
    loadJourney().onFinished(this, [this](const core::Done &) {
        if (!_disposed)
            tryShowMilestone();
    });
}

// Without a journey this gives a finished future, so callers can chain on it with no check of
// their own.
core::Future<core::Done> MainShellController::loadJourney()
{
    return _services.journey ? _services.journey->load() : core::Future<core::Done>::ready(core::Done{});
}

// A busy chat blocks only while Work is the current destination; an answer running behind another
// destination does not.
bool MainShellController::chatBlocksMilestone() const
{
    return _state.index == kWork && _chat.busy;
}

// Shows at most one milestone at a time: _milestoneBusy is held from before the claim until the
// closed dialog has been acknowledged, and calls in between return. Each path out of the callbacks
// must release it, or no further milestone would appear.
void MainShellController::tryShowMilestone()
{
    if (_disposed || _milestoneBusy || !_onTop || chatBlocksMilestone())
        return;
    _milestoneBusy = true;
    // A held milestone expires after nine minutes. Held at 10:00, it is still shown at 10:05; at
    // 10:10 it is dropped and the journey is asked for a new claim.
    if (_pendingMilestoneSince && _pendingMilestoneSince->msecsTo(now()) > milestoneHoldMs) {
        _pendingMilestone.reset();
        _pendingMilestoneSince.reset();
    }
    // A held milestone was already claimed, so it is reused here and the journey is not asked
    // again.
    auto claimed =
        _pendingMilestone   ? core::Future<std::optional<journey::JourneyMilestone>>::ready(_pendingMilestone)
        : _services.journey ? _services.journey->claimMilestone()
                            : core::Future<std::optional<journey::JourneyMilestone>>::ready(std::nullopt);
    claimed.onFinished(this, [this](const std::optional<journey::JourneyMilestone> &milestone) {
        if (_disposed || !milestone) {
            _milestoneBusy = false;
            return;
        }
        // Checked again because the claim can take time, and a dialog may have opened or the chat
        // become busy meanwhile.
        if (!_onTop || chatBlocksMilestone()) {
            // Held back until the user is free; the first hold starts the clock.
            _pendingMilestone = milestone;
            if (!_pendingMilestoneSince)
                _pendingMilestoneSince = now();
            _milestoneBusy = false;
            return;
        }
        _pendingMilestone.reset();
        _pendingMilestoneSince.reset();
        if (_services.journey)
            _services.journey->event(u"milestone_shown"_s, std::nullopt);
        core::Promise<core::Done> closed;
        // Kept before milestoneRequested is emitted, since a connected slot may call
        // milestoneDismissed at once and that resolves the promise through this member.
        _presenting = closed;
        // Made before the signal, so that its receiver can fetch the sheet from
        // milestoneSheetController.
        if (_services.makeMilestoneSheet)
            _milestoneSheet = _services.makeMilestoneSheet(*milestone, this);
        if (_milestoneSheet)
            QQmlEngine::setObjectOwnership(_milestoneSheet.data(), QQmlEngine::CppOwnership);
        emit milestoneRequested(milestone->id, milestone->threshold,
                                milestone->earnedDay.isValid() ? milestone->earnedDay.toString(Qt::ISODate)
                                                               : QString());
        // A copy, because the acknowledgement runs when the dialog closes, long after the
        // callback's reference is gone.
        const journey::JourneyMilestone &shown = *milestone;
        closed.future()
            .then(this,
                  [this, shown](const core::Done &) {
                      return _services.journey ? _services.journey->acknowledgeMilestone(shown)
                                               : core::Future<core::Done>::ready(core::Done{});
                  })
            .onFinished(this, [this](const core::Done &) {
                // The milestone is acknowledged even when the shell was disposed meanwhile; only
                // the returned event is left out.
                if (_disposed) {
                    _milestoneBusy = false;
                    return;
                }
                if (_services.journey)
                    _services.journey->event(u"milestone_returned"_s, std::nullopt);
                _milestoneBusy = false;
            });
    });
}

// Built on first use and then reused. The QPointer empties itself if the object is deleted
// elsewhere, and the next call builds another; after dispose nothing new is built. C++ ownership
// keeps the QML engine from garbage-collecting an object handed to it by an invokable.
QObject *MainShellController::journeyPageController()
{
    if (!_journeyPage && _services.makeJourneyPage && !_disposed) {
        _journeyPage = _services.makeJourneyPage(this);
        QQmlEngine::setObjectOwnership(_journeyPage.data(), QQmlEngine::CppOwnership);
    }
    return _journeyPage.data();
}

QObject *MainShellController::discoverPageController()
{
    if (!_discoverPage && _services.makeDiscoverPage && !_disposed) {
        _discoverPage = _services.makeDiscoverPage(this);
        QQmlEngine::setObjectOwnership(_discoverPage.data(), QQmlEngine::CppOwnership);
    }
    return _discoverPage.data();
}

void MainShellController::useAgent(const QString &packId, const QString &name, const QString &logoUrl,
                                   const QStringList &providerLogoUrls)
{
    openAgent(chat::SelectedMiniApp::fromServicePack(packId, name, logoUrl, providerLogoUrls));
}

QObject *MainShellController::profileSheetController()
{
    if (!_profileSheet && _services.makeProfileSheet && !_disposed) {
        _profileSheet = _services.makeProfileSheet(this);
        // The factory may give null; the pointer then stays empty and the next call asks again.
        if (_profileSheet)
            QQmlEngine::setObjectOwnership(_profileSheet.data(), QQmlEngine::CppOwnership);
    }
    return _profileSheet.data();
}

QObject *MainShellController::scheduledPageController()
{
    if (!_scheduledPage && _services.makeScheduledPage && !_disposed) {
        _scheduledPage = _services.makeScheduledPage(this);
        QQmlEngine::setObjectOwnership(_scheduledPage.data(), QQmlEngine::CppOwnership);
    }
    return _scheduledPage.data();
}

// Makes a new choice on each call, since it belongs to one conversation and title. The previous
// one goes through deleteLater because QML may still be using it in this turn.
QObject *MainShellController::newGoalChoice(const QString &conversationId, const QString &title)
{
    if (_disposed || !_services.makeGoalChoice)
        return nullptr;
    if (_goalChoice)
        _goalChoice->deleteLater();
    _goalChoice = _services.makeGoalChoice(conversationId, title, this);
    if (_goalChoice)
        QQmlEngine::setObjectOwnership(_goalChoice.data(), QQmlEngine::CppOwnership);
    return _goalChoice.data();
}

void MainShellController::milestoneDismissed()
{
    if (_milestoneSheet)
        _milestoneSheet->deleteLater();
    _milestoneSheet.clear();
    // The member is emptied before the promise resolves, so a repeated or nested call finds
    // nothing to resolve. With no dialog open this does nothing.
    if (auto presenting = std::exchange(_presenting, std::nullopt))
        presenting->resolve(core::Done{});
}

// A missing host hook and a refusal end in the same signal; a started check stays silent here.
void MainShellController::checkForUpdates()
{
    if (_disposed)
        return;
    if (!_services.checkForUpdates) {
        emit updateUnavailable();
        return;
    }
    _services.checkForUpdates().onFinished(this, [this](bool started) {
        if (!_disposed && !started)
            emit updateUnavailable();
    });
}

void MainShellController::createFolder(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (_disposed || trimmed.isEmpty() || !_services.createFolder)
        return;
    _services.createFolder(trimmed).onFinished(this, [this](bool created) {
        if (_disposed)
            return;
        if (created)
            core::QentToast::showSuccess(u"Folder created."_s);
        else
            core::QentToast::showError(u"Unable to create folder."_s);
    });
}

// Runs the route's controller factory on each call, so call it once for each page to push. The
// result replaces any "controller" entry already among the properties.
DesktopRoute MainShellController::desktopRoute(const QString &name, const QVariant &argument) const
{
    // An argument handed on by a view arrives as a script value; the route readers take plain values.
    const QVariant plain = argument.metaType() == QMetaType::fromType<QJSValue>()
                               ? argument.value<QJSValue>().toVariant()
                               : argument;
    const core::PageRoute r = _services.routes->generateDesktopContentRoute(core::RouteSettings{name, plain});
    DesktopRoute out;
    out.source = r.source;
    out.properties = r.properties;
    // The navigator pushes what it asks for at once: the page's controller is made now.
    if (r.controller)
        out.properties.insert(u"controller"_s, QVariant::fromValue(r.controller()));
    out.inSurface = r.inSurface;
    return out;
}

void MainShellController::dispose()
{
    if (_disposed)
        return;
    // Set first, so that callbacks set off by the steps below see a disposed shell and return.
    _disposed = true;
    if (_services.setCatalogLinksReady)
        _services.setCatalogLinksReady(false);
    if (_services.intents)
        _services.intents->detach(_token);
    // Zero is the unattached value that isAttached tests for.
    _token = 0;
    // A milestone dialog still open ends with the shell.
    milestoneDismissed();
}

void MainShellController::close()
{
    // Detaches at once but deletes later, because QML can call close while it is still using this
    // object.
    dispose();
    deleteLater();
}

} // namespace osvara::home
