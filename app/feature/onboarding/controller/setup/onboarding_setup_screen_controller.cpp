/*
 * Drives the setup screen: it keeps the user's answers, turns them with the shared setup state
 * into one published state, and moves through the steps. start restores the local draft and loads
 * the setup before resuming a step. Answer changes drop the prepared server save, publish, and
 * write the draft. Leaving the time-zone or discovery step starts a silent server save; the last
 * step waits for a save, completes the onboarding and enters the workspace. _restore holds back
 * forward moves, _ready holds back server saves, and _disposed stops late callbacks.
 */
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller.h"

#include "core/platform/motion_policy.h"
#include "feature/onboarding/controller/onboarding_recovery_status.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/onboarding/model/emotional_onboarding.h"
#include "feature/onboarding/model/onboarding_catalog.h"
#include "feature/onboarding/model/onboarding_flow.h"
#include "feature/onboarding/model/onboarding_keys.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;
using osvara::core::Done;
using osvara::core::Future;
using osvara::profile::ProfileResult;

namespace osvara::onboarding {
namespace {

constexpr int flowLength = OsvaraOnboardingFlow::length;
const QString noneCount = u"none"_s;
const QString unsureSpend = u"unsure"_s;
const QString saveFailed = u"Osvara could not save your setup. Please try again."_s;
const QString finishFailed = u"Osvara could not finish setup. Please try again."_s;
const QString homeRoute = u"/home"_s;

int position(OnboardingStepId id)
{
    return OsvaraOnboardingFlow::indexOf(id);
}

OnboardingStepId stepAt(int step)
{
    return OsvaraOnboardingFlow::at(step).id;
}

// An unanswered count is not none: the spend and weekly-use questions are skipped only after an
// explicit choice.
bool isNone(const std::optional<QString> &countId)
{
    return countId && *countId == noneCount;
}

QStringList idsOf(const QList<OnboardingChoice> &choices)
{
    QStringList ids;
    for (const auto &c : choices)
        ids << c.id;
    return ids;
}

QStringList labelsOf(const QList<OnboardingChoice> &choices)
{
    QStringList labels;
    for (const auto &c : choices)
        labels << c.label;
    return labels;
}

// Each bound is inclusive: 2 is still tidy, 3 to 5 are a few bills, 6 to 10 a lot of logins and 11
// upwards a collection. No answer gives no note, while 0 has a note of its own.
QString countNote(const std::optional<int> &count)
{
    if (!count)
        return {};
    if (*count == 0)
        return u"Nice. Starting fresh."_s;
    if (*count <= 2)
        return u"Keeping it tidy."_s;
    if (*count <= 5)
        return u"That’s a few bills every month."_s;
    if (*count <= 10)
        return u"That’s a lot of logins."_s;
    return u"Okay… that’s a collection."_s;
}

// The server's own message, trimmed, or the fixed sentence.
QString replyMessage(const core::ServerResponse &reply, const QString &fallback)
{
    const QString message = reply.serverMessage().value_or(QString()).trimmed();
    return message.isEmpty() ? fallback : message;
}

QString signedInName(const std::optional<core::CurrentUser> &user)
{
    if (!user)
        return {};
    if (user->name && !user->name->trimmed().isEmpty())
        return user->name->trimmed();
    QStringList parts;
    for (const auto &part : {user->firstname, user->lastname})
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    return parts.join(u' ');
}

} // namespace

// Wires the three draft services to one store. Each lambda holds the shared pointer, so the store
// lives at least as long as they do. The store is called synchronously, so the futures returned
// are already complete.
void OnboardingSetupScreenController::useStore(Services &services,
                                               std::shared_ptr<OnboardingDraftStore> store)
{
    services.readDraft = [store](const QString &key) {
        return Future<std::optional<OnboardingDraftSnapshot>>::ready(store->read(key));
    };
    services.writeDraft = [store](const QString &key, const OnboardingDraftSnapshot &snapshot) {
        store->write(key, snapshot);
        return Future<Done>::ready(Done{});
    };
    services.clearDrafts = [store](const QString &key) {
        store->clear(key);
        return Future<Done>::ready(Done{});
    };
}

// Fills the name from the signed-in user and publishes once, so a view has a full state before
// start is called. A restored draft may replace that name later.
OnboardingSetupScreenController::OnboardingSetupScreenController(Services services, QObject *parent)
    : OnboardingSetupScreenControllerBase(parent), _services(std::move(services)), _tracker(_services.tracker)
{
    _art = new OnboardingArtMotion({_services.scheduler, _services.haptics, _services.motion, {}}, this);
    _userKey = OnboardingDraftStore::userKey(_services.user);
    _answers.name = signedInName(_services.user);
    if (_services.motion)
        connect(_services.motion, &core::MotionPolicy::reducedMotionChanged, this,
                &OnboardingSetupScreenControllerBase::reducedMotionChanged);
    // Steps live in the setup controller, so this connection is what turns its goToStep or search
    // results into a new published state.
    if (_services.setup)
        connect(_services.setup, &OnboardingSetupController::stateChanged, this, [this] {
            if (!_disposed)
                publish();
        });
    publish();
}

OnboardingSetupScreenController::~OnboardingSetupScreenController()
{
    dispose();
}

bool OnboardingSetupScreenController::reducedMotion() const
{
    return _services.motion && _services.motion->reducedMotion();
}

int OnboardingSetupScreenController::currentStep() const
{
    return _services.setup ? OsvaraOnboardingFlow::clamp(_services.setup->state().step) : 0;
}

// ---- the published state ----

QString OnboardingSetupScreenController::firstNameOf(const QString &name)
{
    // Splitting on runs of white space keeps only the first word; an empty name becomes friend, so
    // the titles that use it have a word to show.
    const QStringList words = name.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    return words.isEmpty() ? u"friend"_s : words.first();
}

QString OnboardingSetupScreenController::firstWorkText(const QString &goalText)
{
    const QString goal = goalText.trimmed();
    return u"I’m working on \""_s + goal + u"\". Help me take the first step: "_s +
           OnboardingStartingPlan::forGoal(goal).firstStep;
}

// Rebuilds the whole screen state from _answers, the shared setup state and the local flags.
// Nothing is patched in place, so a method that changes one of the answers or flags must call
// publish afterwards. It reads the step once and uses it throughout, and starts a scene only when
// that step differs from the one last played.
void OnboardingSetupScreenController::publish()
{
    const int step = currentStep();
    const OnboardingStepDefinition &definition = OsvaraOnboardingFlow::at(step);
    const OnboardingSetupUiState shared =
        _services.setup ? _services.setup->state() : OnboardingSetupUiState{};
    const Answers &a = _answers;
    OnboardingSetupScreenUiState s;
    s.step = step;
    s.total = flowLength;
    s.stepId = definition.stepId();
    const QString n = QString::number(step + 1);
    const QString total = QString::number(flowLength);
    s.progressLabel = n + u" of "_s + total;
    // Counts the current step as reached, so the first step already shows some progress; step 3 of
    // 12 would give 0.25.
    s.progress = double(step + 1) / flowLength;
    s.progressAccessibleName = u"Setup step "_s + n + u" of "_s + total;
    // Back is closed during both phases of a completion: _completing covers the server save before
    // the request, submitting the request itself.
    s.canGoBack = step > 0 && !shared.submitting && !_completing;
    s.firstName = firstNameOf(a.name);
    const QString &first = s.firstName;
    s.nameText = a.name;
    s.timezoneText = a.timezone;

    switch (definition.id) {
    case OnboardingStepId::belief:
        s.title = u"How many subscriptions are you paying for right now?"_s;
        s.subtitle = u"A guess is fine. Let’s count together."_s;
        break;
    case OnboardingStepId::preferredName:
        s.title = u"First, what should Osvara call you?"_s;
        s.subtitle = u"Whatever feels like you. You can change it anytime."_s;
        break;
    case OnboardingStepId::subscriptionCount:
        s.title = u"Okay "_s + first + u", how many subscriptions do you have?"_s;
        s.subtitle = u"Scroll to your number."_s;
        break;
    case OnboardingStepId::monthlySpend:
        s.title = first + u", how much do you spend on subscriptions each month?"_s;
        s.subtitle = u"A guess is fine."_s;
        break;
    case OnboardingStepId::forgottenCharge:
        s.title = first + u", ever been charged for a subscription you forgot about?"_s;
        s.choiceIds = idsOf(EmotionalOnboarding::forgottenChargeChoices());
        s.choiceLabels = labelsOf(EmotionalOnboarding::forgottenChargeChoices());
        s.selectedChoiceId = a.forgottenChargeId.value_or(QString());
        break;
    case OnboardingStepId::weeklyUse:
        s.title = u"Be honest: how many subscriptions did you use last week?"_s;
        s.choiceIds = idsOf(EmotionalOnboarding::weeklyUseChoices());
        s.choiceLabels = labelsOf(EmotionalOnboarding::weeklyUseChoices());
        s.selectedChoiceId = a.weeklyUseId.value_or(QString());
        break;
    case OnboardingStepId::subscriptionReveal:
        s.title = EmotionalOnboarding::subscriptionRevealTitle(first, a.spendId, a.amount, a.countId);
        s.subtitle = EmotionalOnboarding::subscriptionRevealSubtitle(a.countId, a.weeklyUseId);
        s.milestone = true;
        s.showsStack = !isNone(a.countId);
        if (s.showsStack) {
            s.stackCountLabel = EmotionalOnboarding::revealArtworkCountLabel(a.countId, a.countNumber);
            s.stackMonthlyLabel =
                EmotionalOnboarding::revealArtworkMonthlyLabel(a.spendId, a.amount).value_or(QString());
        }
        break;
    case OnboardingStepId::appIntro:
        s.title = u"Meet your AI store."_s;
        s.subtitle =
            u"Find the right tools for what you’re working on, all in one place. No monthly subscription required."_s;
        break;
    case OnboardingStepId::subscriptionProof:
        s.title = u"No subscription required."_s;
        s.subtitle = u"Set up your workspace at no cost. Buy credits when you’re ready to use paid tools."_s;
        s.milestone = true;
        break;
    case OnboardingStepId::timezone:
        s.title = u"Is this your time zone?"_s;
        s.subtitle = u"Osvara will use it for scheduled tasks and reminders."_s;
        break;
    case OnboardingStepId::discovery:
        s.title = u"How’d you find us? (Was it the truck? 👀)"_s;
        s.choiceIds = idsOf(EmotionalOnboarding::discoveryChoices());
        s.choiceLabels = labelsOf(EmotionalOnboarding::discoveryChoices());
        s.selectedChoiceId = a.discoverySource.value_or(QString());
        break;
    case OnboardingStepId::socialProof:
        s.title =
            u"Don’t just take our word for it"_s + (first.isEmpty() ? u"."_s : u", "_s + first + u"."_s);
        break;
    }

    // The wheel: the stored number, else the number of the stored band.
    const std::optional<int> count =
        a.countNumber ? a.countNumber : EmotionalOnboarding::numberForSubscriptionCountId(a.countId);
    // Index 0 is the unset position, so numbers sit one further on: 0 is index 1 and 4 is index 5.
    s.wheelIndex = count ? *count + 1 : 0;
    s.countNote = countNote(count);
    s.countUnitLabel =
        count && *count > 0 ? (*count == 1 ? u"subscription"_s : u"subscriptions"_s) : QString();
    s.countNumberText = !count ? QString() : *count >= 20 ? u"20+"_s : QString::number(*count);

    // The slider: the stored amount, else the band's midpoint, else 60.
    s.spendUnsure = a.spendId && *a.spendId == unsureSpend;
    // The amount is shown without being stored: 60 appears on an unanswered slider while spendId
    // stays empty.
    s.spendAmount =
        a.amount ? *a.amount : EmotionalOnboarding::midpointForMonthlySpendId(a.spendId).value_or(60);
    s.spendValueLabel = s.spendAmount >= 300 ? u"$300+"_s : u"$"_s + QString::number(s.spendAmount);
    s.spendAccessibleValue = u"$"_s + QString::number(s.spendAmount) + u" per month on subscriptions"_s;
    if (s.spendUnsure) {
        s.spendAmountText = u"Not sure"_s;
        s.spendYearlyText = u"You can skip this estimate"_s;
    } else {
        s.spendAmountText = s.spendAmount >= 300 ? u"$300+"_s : u"$"_s + QString::number(s.spendAmount);
        s.spendYearlyText = EmotionalOnboarding::yearlySpendLabel(s.spendAmount);
    }

    s.validationMessage = _validationMessage.value_or(QString());
    s.shakeCounter = _shakeCounter;
    s.completing = _completing;
    s.continueLabel = _completing ? u"Preparing workspace…"_s : definition.continueLabel;
    s.continueLight = definition.id == OnboardingStepId::subscriptionCount ||
                      definition.id == OnboardingStepId::monthlySpend;
    s.showsUnsure = definition.id == OnboardingStepId::monthlySpend;
    s.submitting = shared.submitting;
    s.submittingTitle = shared.submittingTitle;
    s.submittingDescription = shared.submittingDescription;
    s.searchingTimezones = shared.searchingTimezones;
    s.timezoneSuggestions = shared.timezoneSuggestions;
    setState(std::move(s));
    // Publishing runs on each text change too; the test keeps it from restarting the artwork while
    // the step stays the same.
    if (step != _sceneStep)
        playScene(step);
}

void OnboardingSetupScreenController::playScene(int step)
{
    _sceneStep = step;
    switch (stepAt(step)) {
    case OnboardingStepId::belief:
        _art->playPath(false);
        break;
    case OnboardingStepId::subscriptionReveal:
        // The reveal plays the stack unless the count was answered with none, which gets the same
        // path motion as the proof step.
        if (!isNone(_answers.countId))
            _art->playStack();
        else
            _art->playPath(true);
        break;
    case OnboardingStepId::subscriptionProof:
        _art->playPath(true);
        break;
    case OnboardingStepId::appIntro:
        _art->loopStoreGrid();
        break;
    default:
        _art->stop();
        break;
    }
}

// ---- opening ----

void OnboardingSetupScreenController::start()
{
    if (_started || _disposed)
        return;
    _started = true;
    // Stored before initialise, whose chain waits for it; nextStepAction waits for it as well.
    _restore = restoreDraft();
    initialise();
}

// Lays a draft over the answers already shown. Optional fields are taken as they are, so a missing
// one clears the shown answer; a blank draft name is the exception and keeps the shown one. Count
// and amount are checked against their bands before they are kept.
OnboardingSetupScreenController::Answers
OnboardingSetupScreenController::applyDraft(const OnboardingDraftSnapshot &d, Answers shown)
{
    Answers a = std::move(shown);
    a.discoverySource = d.discoverySource;
    a.timezone = d.timezone;
    a.goalText = d.goalText;
    a.countId = d.subscriptionCountId;
    // The clamp makes the value fit an int without hiding that it is off the wheel: 5000000000
    // becomes 1000 and -7 becomes -1, and the range check below rejects both.
    a.countNumber = d.subscriptionCountNumber
                        ? std::optional<int>(int(std::clamp<qint64>(*d.subscriptionCountNumber, -1, 1000)))
                        : std::nullopt;
    a.spendId = d.monthlySpendId;
    a.forgottenChargeId = d.forgottenChargeId;
    a.weeklyUseId = d.weeklyUseId;
    a.goalSuggestionId = d.goalSuggestionId;
    a.motivationId = d.motivationId;
    a.obstacleId = d.obstacleId;
    a.workingStyleId = d.workingStyleId;
    a.subscriptionPainId = d.subscriptionPainId;
    if (!d.displayName.trimmed().isEmpty())
        a.name = d.displayName;
    a.goalCategory = d.goalId.isEmpty() ? std::nullopt : std::optional<QString>(d.goalId);
    // A number must lie on the wheel and agree with its band; otherwise neither is trusted.
    if (a.countNumber && (*a.countNumber < 0 || *a.countNumber > 20 ||
                          EmotionalOnboarding::countBand(*a.countNumber) != a.countId)) {
        // Clearing both makes the count question unanswered again; a band stored without a number
        // does not come here and is kept.
        a.countNumber.reset();
        a.countId.reset();
    }
    // The slider ends at 300; an amount its band contradicts gives way to the band's midpoint.
    if (d.monthlySpendUsd) {
        const int amount = int(std::clamp<qint64>(*d.monthlySpendUsd, 0, 300));
        if (!a.spendId || EmotionalOnboarding::spendBand(amount) == *a.spendId)
            a.amount = amount;
        else
            a.amount.reset();
    } else {
        a.amount.reset();
    }
    return a;
}

// Merges the draft into _answers and keeps a copy in _restoredDraft, which initialise needs to
// find the step to resume at. With no reader or no draft, the shown answers stay.
Future<Done> OnboardingSetupScreenController::restoreDraft()
{
    if (!_services.readDraft)
        return Future<Done>::ready(Done{});
    return _services.readDraft(_userKey).then(
        this, [this](const std::optional<OnboardingDraftSnapshot> &draft) {
            if (_disposed || !draft)
                return;
            _answers = applyDraft(*draft, _answers);
            if (_answers.goalCategory && _services.setup)
                _services.setup->selectLocalGoal(*_answers.goalCategory);
            _restoredDraft = *draft;
            publish();
        });
}

void OnboardingSetupScreenController::initialise()
{
    _tracker.flowStarted();
    _tracker.event(u"free_onboarding_started"_s);
    Future<Done> loaded = _services.setup ? _services.setup->initialize() : Future<Done>::ready(Done{});
    // Both must be done first: the draft supplies the answers, and the loaded zones decide which
    // time zones count as supported.
    loaded.then(this, [this](const Done &) { return _restore; }).onFinished(this, [this](const Done &) {
        if (_disposed) {
            completeReady();
            return;
        }
        OnboardingSetupController *setup = _services.setup;
        // A written goal wins over the stored category, which is worked out again from the text;
        // with neither, the category is other, so that a catalog goal can still be looked up.
        if (!_answers.goalText.trimmed().isEmpty())
            _answers.goalCategory = OnboardingStartingPlan::categoryFor(_answers.goalText);
        if (!_answers.goalCategory)
            _answers.goalCategory = u"other"_s;
        if (setup)
            setup->selectLocalGoal(*_answers.goalCategory);
        if (_answers.timezone.trimmed().isEmpty())
            detectTimezone();
        // Resuming comes after the load because setup->initialize puts the step back to 0, and it
        // needs the loaded zones to judge the draft's time zone.
        if (_restoredDraft && setup)
            setup->goToStep(safeOnboardingResumeStep(
                                *_restoredDraft,
                                [setup](const QString &zone) { return setup->isSupportedTimezone(zone); }),
                            flowLength);
        publish();
        const int step = currentStep();
        _tracker.stepViewed(OsvaraOnboardingFlow::at(step), step);
        scheduleFocus(step);
        askStatus();
    });
}

// Tries the zone of the user's profile, then the one from localTimezone, and takes the first that
// the setup controller supports. If neither fits, the field stays blank and the time-zone step
// asks for it.
void OnboardingSetupScreenController::detectTimezone()
{
    OnboardingSetupController *setup = _services.setup;
    if (!setup)
        return;
    const QString own = _services.user ? _services.user->timezone.value_or(QString()).trimmed() : QString();
    if (!own.isEmpty() && setup->isSupportedTimezone(own)) {
        _answers.timezone = own;
        return;
    }
    const QString local = _services.localTimezone ? _services.localTimezone().trimmed() : QString();
    if (!local.isEmpty() && setup->isSupportedTimezone(local)) {
        _answers.timezone = local;
        setup->selectTimezone(local);
    }
}

// Asks whether the user can already enter the chat, in which case the remaining steps are passed
// over. Whatever the answer, _ready is settled, because server saves wait for it.
void OnboardingSetupScreenController::askStatus()
{
    if (!_services.status) {
        completeReady();
        if (_services.setup)
            (void)_services.setup->bindProvisioningProgress();
        return;
    }
    _services.status().onFinished(this, [this](const ProfileResult &r) {
        if (!r.hasValue()) {
            // The failure is logged, the ready signal completes all the same and nothing is bound.
            _services.logger.error(u"Onboarding status failed: "_s + r.error().toString());
            completeReady();
            return;
        }
        if (!_disposed && r.value() && r.value()->isSuccess() &&
            OnboardingRecoveryStatus::fromResponse(*r.value()).canEnterChat())
            (void)enterWorkspace();
        completeReady();
        if (!_disposed && _services.setup)
            (void)_services.setup->bindProvisioningProgress();
    });
}

// Reached from the status reply, the closed-screen path and dispose, so a second call must do
// nothing.
void OnboardingSetupScreenController::completeReady()
{
    if (!_ready.isSettled())
        _ready.resolve(Done{});
}

// Closes the screen once, whether called directly or from the destructor. The order counts: note
// the pending write, cancel the timers, write, and only then raise _disposed, which shuts out
// later callbacks.
void OnboardingSetupScreenController::dispose()
{
    if (_disposed)
        return;
    // A change still waiting for its delayed write is written rather than lost.
    const bool pendingWrite = _draftTimer != 0;
    if (_services.scheduler) {
        for (auto *timer : {&_draftTimer, &_searchTimer, &_focusTimer}) {
            if (*timer)
                _services.scheduler->cancel(*timer);
            *timer = 0;
        }
    }
    if (pendingWrite)
        (void)writeDraftNow();
    _disposed = true;
    // The handler is only bound after start, so an unstarted screen leaves the shared controller's
    // binding alone.
    if (_services.setup && _started)
        _services.setup->unbindProvisioningProgress();
    _art->stop();
    completeReady();
}

// ---- moves ----

void OnboardingSetupScreenController::continuePressed(int builtForStep)
{
    // A second tap on a button built for step 3 is dropped once the screen is on step 4, so one
    // double tap cannot skip a step.
    if (_disposed || builtForStep != currentStep())
        return;
    nextStepAction();
}

void OnboardingSetupScreenController::submitName()
{
    if (_disposed || stepAt(currentStep()) != OnboardingStepId::preferredName)
        return;
    nextStepAction();
}

void OnboardingSetupScreenController::unsurePressed()
{
    if (_disposed || stepAt(currentStep()) != OnboardingStepId::monthlySpend)
        return;
    // Stores unsure as the band and clears the amount, so nextStepAction finds an answer and does
    // not fill in 60.
    choiceRule(u"monthly_spend"_s, unsureSpend);
    nextStepAction();
}

// Checks, records and leaves the current step. It waits for the draft restore first, because a
// draft arriving later would overwrite the answers just checked. The order is validate, track,
// move, then write the draft, so the stored step is the one entered.
void OnboardingSetupScreenController::nextStepAction()
{
    const int step = currentStep();
    _restore.onFinished(this, [this, step](const Done &) {
        OnboardingSetupController *setup = _services.setup;
        // The step is compared again after the wait: two presses queued behind the restore carry
        // the same step, and the second finds it changed and stops.
        if (_disposed || !setup || currentStep() != step || setup->state().submitting || _completing)
            return;
        const OnboardingStepDefinition &definition = OsvaraOnboardingFlow::at(step);
        // An untouched slider shows 60 while no band is stored, so pressing continue takes that
        // shown value as the answer.
        if (definition.id == OnboardingStepId::monthlySpend && !_answers.spendId)
            spendRule(60);
        if (!validate(step))
            return;
        emit focusCleared();
        _tracker.stepCompleted(definition, step);
        if (definition.id == OnboardingStepId::subscriptionCount)
            _tracker.event(u"onboarding_subscription_count_selected"_s,
                           {{u"subscription_count_id"_s, _answers.countId.value_or(QString())},
                            {u"subscription_count_number"_s,
                             _answers.countNumber ? QVariant(*_answers.countNumber) : QVariant()}});
        if (definition.id == OnboardingStepId::discovery)
            _tracker.event(u"discovery_source_selected"_s,
                           {{u"discovery_source"_s, _answers.discoverySource.value_or(QString())}});
        if (step == flowLength - 1) {
            // Raised before the asynchronous work so that back and further presses are refused
            // during the save too, when submitting is not yet true.
            _completing = true;
            publish();
            // complete ends with Done on a refused or failed request as well, which brings the
            // button back for another try.
            complete().onFinished(this, [this](const Done &) {
                _completing = false;
                publish();
            });
            return;
        }
        // Without subscriptions the spend and weekly-use questions are skipped.
        if (isNone(_answers.countId) && definition.id == OnboardingStepId::subscriptionCount)
            setup->goToStep(position(OnboardingStepId::forgottenCharge), flowLength);
        else if (isNone(_answers.countId) && definition.id == OnboardingStepId::forgottenCharge)
            setup->goToStep(position(OnboardingStepId::subscriptionReveal), flowLength);
        else
            setup->nextStep(flowLength);
        // Starts the server save early and without messages, so that the completion can reuse it
        // if the answers do not change.
        if (definition.id == OnboardingStepId::timezone || definition.id == OnboardingStepId::discovery)
            (void)prepareServerDraft(false);
        writeDraftNow().onFinished(this, [this](const Done &) {
            if (_disposed)
                return;
            const int entered = currentStep();
            _tracker.stepViewed(OsvaraOnboardingFlow::at(entered), entered);
            scheduleFocus(entered);
        });
    });
}

// Returns true only on the first step with nothing being submitted. On later steps it moves back
// itself and returns false; during a completion it returns false and does nothing.
bool OnboardingSetupScreenController::backRequested()
{
    if (_disposed)
        return false;
    const bool submitting = _services.setup && _services.setup->state().submitting;
    if (submitting || _completing)
        return false;
    if (currentStep() == 0)
        return true;
    previousStepAction();
    return false;
}

void OnboardingSetupScreenController::previousStepAction()
{
    OnboardingSetupController *setup = _services.setup;
    if (!setup)
        return;
    const int step = currentStep();
    _tracker.backTapped(OsvaraOnboardingFlow::at(step));
    emit focusCleared();
    const OnboardingStepId id = stepAt(step);
    // Without these jumps a user with no subscriptions would go back into the spend or weekly-use
    // question that was skipped on the way in.
    if (isNone(_answers.countId) && id == OnboardingStepId::forgottenCharge)
        setup->goToStep(position(OnboardingStepId::subscriptionCount), flowLength);
    else if (isNone(_answers.countId) && id == OnboardingStepId::subscriptionReveal)
        setup->goToStep(position(OnboardingStepId::forgottenCharge), flowLength);
    else
        setup->previousStep();
    (void)writeDraftNow();
    const int entered = currentStep();
    _tracker.stepViewed(OsvaraOnboardingFlow::at(entered), entered);
    scheduleFocus(entered);
}

// Gives the sentence to show for a step, or nothing when the step may be left. It judges only the
// answers and the checker passed in, and steps not listed here pass. Choice ids are checked
// against the current lists, so being set is not enough.
std::optional<QString> OnboardingSetupScreenController::validationMessage(
    int step, const Answers &a, const std::function<bool(const QString &)> &isSupportedTimezone)
{
    switch (stepAt(step)) {
    case OnboardingStepId::preferredName: {
        const QString name = a.name.trimmed();
        if (name.isEmpty())
            return u"Enter your name to continue."_s;
        // Measured after trimming and in UTF-16 units, so a character outside the basic plane
        // counts as two.
        if (name.size() > nameLimit)
            return u"Keep your name within 120 characters."_s;
        return std::nullopt;
    }
    case OnboardingStepId::subscriptionCount:
        if (a.countId && EmotionalOnboarding::subscriptionCountIds().contains(*a.countId))
            return std::nullopt;
        return u"Choose how many subscriptions you have."_s;
    case OnboardingStepId::monthlySpend:
        // The question is skipped without subscriptions, so a missing answer is no fault there.
        if (isNone(a.countId) || (a.spendId && EmotionalOnboarding::monthlySpendIds().contains(*a.spendId)))
            return std::nullopt;
        return u"Choose your approximate monthly spend."_s;
    case OnboardingStepId::forgottenCharge:
        if (a.forgottenChargeId && EmotionalOnboarding::isChoiceId(
                                       EmotionalOnboarding::forgottenChargeChoices(), *a.forgottenChargeId))
            return std::nullopt;
        return u"Choose an answer to continue."_s;
    case OnboardingStepId::weeklyUse:
        if (isNone(a.countId) ||
            (a.weeklyUseId &&
             EmotionalOnboarding::isChoiceId(EmotionalOnboarding::weeklyUseChoices(), *a.weeklyUseId)))
            return std::nullopt;
        return u"Choose how many you used last week."_s;
    case OnboardingStepId::timezone: {
        const QString zone = a.timezone.trimmed();
        // Without a checker no zone passes; an empty function would otherwise throw when called.
        if (!zone.isEmpty() && isSupportedTimezone && isSupportedTimezone(zone))
            return std::nullopt;
        return u"Choose a timezone from the list."_s;
    }
    case OnboardingStepId::discovery:
        // Only a listed source counts: a restored id the list does not hold is asked again.
        if (a.discoverySource &&
            EmotionalOnboarding::isChoiceId(EmotionalOnboarding::discoveryChoices(), *a.discoverySource))
            return std::nullopt;
        return u"Choose how you found Osvara."_s;
    default:
        return std::nullopt;
    }
}

bool OnboardingSetupScreenController::validate(int step)
{
    OnboardingSetupController *setup = _services.setup;
    const auto message = validationMessage(
        step, _answers, [setup](const QString &zone) { return setup && setup->isSupportedTimezone(zone); });
    if (!message)
        return true;
    _tracker.validationFailed(OsvaraOnboardingFlow::at(step));
    _validationMessage = message;
    // Counts up on each failure so that a repeat of the same message still changes the published
    // state.
    ++_shakeCounter;
    if (_services.haptics)
        _services.haptics->light();
    publish();
    return false;
}

void OnboardingSetupScreenController::scheduleFocus(int step)
{
    if (!OsvaraOnboardingFlow::at(step).takesFocus || !_services.scheduler)
        return;
    if (_focusTimer)
        _services.scheduler->cancel(_focusTimer);
    _focusTimer = _services.scheduler->start(reducedMotion() ? reducedFocusDelayMs : focusDelayMs, [this] {
        _focusTimer = 0;
        if (!_disposed)
            emit nameFocusRequested();
    });
}

// ---- answer changes ----

void OnboardingSetupScreenController::forgetPreparedSave()
{
    // A changed answer makes the prepared save stale. Only the handle is dropped: a running
    // request goes on, and _previous makes the next save wait behind it.
    _prepared.reset();
}

// Stores a choice by its kind and writes the draft at once, as a tap is a finished answer. Event
// names are built from the kind: weekly_use sends onboarding_weekly_use_selected with
// weekly_use_id.
void OnboardingSetupScreenController::choiceRule(const QString &kind, const QString &id)
{
    forgetPreparedSave();
    if (kind == u"forgotten_charge"_s) {
        _answers.forgottenChargeId = id;
    } else if (kind == u"weekly_use"_s) {
        _answers.weeklyUseId = id;
    } else {
        // Any other kind is taken as a spend band. The amount is cleared because the band now
        // stands alone.
        _answers.spendId = id;
        _answers.amount.reset();
    }
    _validationMessage.reset();
    _tracker.event(u"onboarding_"_s + kind + u"_selected"_s, {{kind + u"_id"_s, id}});
    publish();
    (void)writeDraftNow();
}

// Sends no event here; discovery_source_selected goes out when the step is completed, so changes
// of mind are not counted.
void OnboardingSetupScreenController::discoveryRule(const QString &id)
{
    _answers.discoverySource = id;
    textChangeRule();
}

void OnboardingSetupScreenController::selectChoice(const QString &id)
{
    if (_disposed)
        return;
    // Only an option of the list on screen is taken.
    switch (stepAt(currentStep())) {
    case OnboardingStepId::forgottenCharge:
        if (EmotionalOnboarding::isChoiceId(EmotionalOnboarding::forgottenChargeChoices(), id))
            choiceRule(u"forgotten_charge"_s, id);
        break;
    case OnboardingStepId::weeklyUse:
        if (EmotionalOnboarding::isChoiceId(EmotionalOnboarding::weeklyUseChoices(), id))
            choiceRule(u"weekly_use"_s, id);
        break;
    case OnboardingStepId::discovery:
        if (EmotionalOnboarding::isChoiceId(EmotionalOnboarding::discoveryChoices(), id))
            discoveryRule(id);
        break;
    default:
        break;
    }
}

void OnboardingSetupScreenController::selectCount(int count)
{
    if (_disposed)
        return;
    // Negative means unset, and 25 is stored as 20, the last number on the wheel.
    const std::optional<int> number = count < 0 ? std::nullopt : std::optional<int>(std::min(count, 20));
    // The second half matters for a draft that held only a band: the number is already unset, yet
    // the band still has to be cleared.
    if (number == _answers.countNumber && (number || !_answers.countId))
        return;
    forgetPreparedSave();
    _answers.countNumber = number;
    _answers.countId =
        number ? std::optional<QString>(EmotionalOnboarding::countBand(*number)) : std::nullopt;
    _validationMessage.reset();
    publish();
    writeDraftLater();
}

void OnboardingSetupScreenController::selectSpend(int amount)
{
    if (_disposed)
        return;
    spendRule(amount);
}

// Stores amount and band together so that they cannot disagree. An unchanged amount returns early,
// which spares a draft write for each repeated slider value.
void OnboardingSetupScreenController::spendRule(int amount)
{
    const int clamped = std::clamp(amount, 0, 300);
    const bool unsure = _answers.spendId && *_answers.spendId == unsureSpend;
    if (_answers.amount && *_answers.amount == clamped && !unsure)
        return;
    forgetPreparedSave();
    _answers.amount = clamped;
    _answers.spendId = EmotionalOnboarding::spendBand(clamped);
    _validationMessage.reset();
    const qint64 now = _services.scheduler ? _services.scheduler->nowMilliseconds() : 0;
    // A drag can report many values; the spacing limits how often they are felt, while the answer
    // itself follows each one.
    if (now - _lastSpendHapticMs >= spendHapticSpacingMs) {
        if (_services.haptics)
            _services.haptics->selection();
        _lastSpendHapticMs = now;
    }
    publish();
    writeDraftLater();
}

// Ends a slider move: the event takes the amount from the argument but the band from _answers, so
// selectSpend must have stored the value before. The draft is written at once instead of after the
// delay.
void OnboardingSetupScreenController::commitSpend(int amount)
{
    if (_disposed)
        return;
    _tracker.event(u"onboarding_monthly_spend_selected"_s,
                   {{u"monthly_spend_id"_s, _answers.spendId.value_or(QString())},
                    {u"amount_usd"_s, std::clamp(amount, 0, 300)}});
    (void)writeDraftNow();
}

void OnboardingSetupScreenController::setNameText(const QString &text)
{
    // An echo of the published text would otherwise drop the prepared save and restart the draft
    // timer.
    if (_disposed || text == _answers.name)
        return;
    _answers.name = text;
    textChangeRule();
}

void OnboardingSetupScreenController::setTimezoneText(const QString &text)
{
    if (_disposed || text == _answers.timezone)
        return;
    _answers.timezone = text;
    textChangeRule();
    if (!_services.scheduler || !_services.setup)
        return;
    if (_searchTimer)
        _services.scheduler->cancel(_searchTimer);
    _searchTimer = _services.scheduler->start(timezoneSearchDelayMs, [this, text] {
        _searchTimer = 0;
        if (!_disposed)
            (void)_services.setup->searchTimezones(text);
    });
}

void OnboardingSetupScreenController::chooseTimezone(const QString &zone)
{
    if (_disposed || zone.trimmed().isEmpty())
        return;
    if (_services.haptics)
        _services.haptics->selection();
    // A search still waiting for typed text would replace the chosen zone in the suggestions, so
    // it is cancelled first.
    if (_searchTimer && _services.scheduler)
        _services.scheduler->cancel(_searchTimer);
    _searchTimer = 0;
    _answers.timezone = zone;
    // Makes the zone count as supported, so the time-zone step accepts it.
    if (_services.setup)
        _services.setup->selectTimezone(zone);
    textChangeRule();
}

void OnboardingSetupScreenController::textChangeRule()
{
    forgetPreparedSave();
    _validationMessage.reset();
    publish();
    writeDraftLater();
}

// ---- the local draft ----

OnboardingDraftSnapshot OnboardingSetupScreenController::snapshot() const
{
    // The counterpart of applyDraft. Spend and weekly-use answers are kept even when the count is
    // none, so they return if the user changes the count.
    const Answers &a = _answers;
    OnboardingDraftSnapshot d;
    d.step = currentStep();
    d.flowVariant = keys::flowV12;
    d.discoverySource = a.discoverySource;
    d.displayName = a.name.trimmed();
    d.timezone = a.timezone.trimmed();
    d.goalText = a.goalText.trimmed();
    d.goalId = a.goalCategory.value_or(QString());
    d.goalSuggestionId = a.goalSuggestionId;
    d.motivationId = a.motivationId;
    d.obstacleId = a.obstacleId;
    d.workingStyleId = a.workingStyleId;
    d.subscriptionCountId = a.countId;
    d.subscriptionCountNumber = a.countNumber ? std::optional<qint64>(*a.countNumber) : std::nullopt;
    d.monthlySpendId = a.spendId;
    d.monthlySpendUsd = a.amount ? std::optional<qint64>(*a.amount) : std::nullopt;
    d.forgottenChargeId = a.forgottenChargeId;
    d.subscriptionPainId = a.subscriptionPainId;
    d.weeklyUseId = a.weeklyUseId;
    d.timing = u"This week"_s;
    d.checkInHour = 9;
    d.checkInMinute = 0;
    return d;
}

Future<Done> OnboardingSetupScreenController::writeDraftNow()
{
    if (_draftTimer && _services.scheduler)
        _services.scheduler->cancel(_draftTimer);
    _draftTimer = 0;
    if (!_services.writeDraft)
        return Future<Done>::ready(Done{});
    return _services.writeDraft(_userKey, snapshot());
}

// Puts off the write until changes pause: three keystrokes within the delay give one write with
// the last text. Without a scheduler each change is written at once.
void OnboardingSetupScreenController::writeDraftLater()
{
    if (!_services.scheduler) {
        (void)writeDraftNow();
        return;
    }
    if (_draftTimer)
        _services.scheduler->cancel(_draftTimer);
    _draftTimer = _services.scheduler->start(draftWriteDelayMs, [this] {
        _draftTimer = 0;
        if (!_disposed)
            (void)writeDraftNow();
    });
}

// ---- the server draft, the completion and the workspace ----

profile::OnboardingAnswers OnboardingSetupScreenController::answers() const
{
    // Builds the server's form of the answers. Unlike the local draft it leaves out spend and
    // weekly use when there are no subscriptions, even if older values are still held.
    const Answers &a = _answers;
    const OnboardingSetupUiState shared =
        _services.setup ? _services.setup->state() : OnboardingSetupUiState{};
    const bool none = isNone(a.countId);
    profile::OnboardingAnswers out;
    out.catalogVersion = shared.catalogVersion;
    out.discoverySource = a.discoverySource;
    out.displayName = a.name.trimmed();
    out.forgottenChargeId = a.forgottenChargeId;
    out.goalIds = {a.goalCategory.value_or(u"other"_s)};
    out.goalText = a.goalText.trimmed();
    out.monthlySpendId = none ? std::nullopt : a.spendId;
    out.monthlySpendUsd = none || !a.amount ? std::nullopt : std::optional<double>(*a.amount);
    out.recommendationId = shared.visualContext
                               ? std::optional<QString>(shared.visualContext->recommendationId())
                               : std::nullopt;
    out.subscriptionCountId = a.countId;
    out.subscriptionPainId = a.subscriptionPainId;
    out.timezone = a.timezone.trimmed();
    out.weeklyUseId = none ? std::nullopt : a.weeklyUseId;
    return out;
}

void OnboardingSetupScreenController::toast(const QString &message) const
{
    if (!_disposed && _services.showError)
        _services.showError(message);
}

// Starts at most one server save for the current answers and shares its future with later callers.
// The chain is: the previous save ends, _ready settles, saveStep sends. So two saves from here do
// not overlap, and an older one cannot land last. A shared save keeps the showErrors of whoever
// started it.
Future<bool> OnboardingSetupScreenController::prepareServerDraft(bool showErrors)
{
    if (_prepared)
        return _prepared->result;
    Future<Done> previous = _previous ? _previous->then(nullptr, [](bool) {}) : Future<Done>::ready(Done{});
    Future<Done> ready = _ready.future();
    Future<bool> save = previous.then(this, [ready](const Done &) { return ready; })
                            .then(this, [this, showErrors](const Done &) -> Future<bool> {
                                if (_disposed)
                                    return Future<bool>::ready(false);
                                return saveStep(showErrors);
                            });
    _prepared = Save{save, showErrors, ++_saveIds};
    _previous = save;
    return save;
}

Future<bool> OnboardingSetupScreenController::prepareForCompletion()
{
    // A prepared save that ended false is started again, showing its errors: a silent save after
    // the time-zone or discovery step would otherwise stop the completion without a word.
    if (_prepared && _prepared->result.isFinished() && !_prepared->result.result())
        _prepared.reset();
    if (!_prepared || _prepared->showsErrors)
        return prepareServerDraft(true);
    const Save silent = *_prepared;
    return silent.result.then(this, [this, silent](bool saved) -> Future<bool> {
        if (saved || _disposed)
            return Future<bool>::ready(saved);
        // Only the failed save itself is dropped. If a newer one has taken its place,
        // prepareServerDraft returns that one.
        if (_prepared && _prepared->id == silent.id)
            _prepared.reset();
        return prepareServerDraft(true);
    });
}

// Sends the draft and reduces the outcome to true or false. The answers are read here, not when
// the save was prepared, so changes made during the wait are included.
Future<bool> OnboardingSetupScreenController::saveStep(bool showErrors)
{
    OnboardingSetupController *setup = _services.setup;
    const Answers &a = _answers;
    // For a count of none, spend and weekly use are not asked for; otherwise a missing one ends
    // the save with false and no request goes out.
    const bool complete = setup && setup->state().visualContext && a.countId &&
                          (isNone(a.countId) || (a.spendId && a.weeklyUseId)) && a.forgottenChargeId;
    if (!complete)
        return Future<bool>::ready(false);
    return setup->saveOnboardingDraft(answers()).then(this, [this, showErrors](const ProfileResult &r) {
        // Three bad outcomes are told apart: a failed call is logged, a missing reply gets the
        // fixed sentence, and a refusal can show the server's own message. With showErrors off
        // none of them reaches the user.
        if (!r.hasValue()) {
            _services.logger.error(u"Onboarding draft failed: "_s + r.error().toString());
            if (showErrors)
                toast(saveFailed);
            return false;
        }
        if (!r.value() || !r.value()->isSuccess()) {
            if (showErrors)
                toast(r.value() ? replyMessage(*r.value(), saveFailed) : saveFailed);
            return false;
        }
        return true;
    });
}

// Saves, completes, then enters the workspace, stopping at the first stage that fails. The
// branches end in Done either way, since nextStepAction only needs to know that the attempt is
// over.
Future<Done> OnboardingSetupScreenController::complete()
{
    return prepareForCompletion().then(this, [this](bool saved) -> Future<Done> {
        OnboardingSetupController *setup = _services.setup;
        if (!saved || _disposed || !setup || !setup->state().visualContext)
            return Future<Done>::ready(Done{});
        return setup->completeOnboarding(answers()).then(
            this, [this](const ProfileResult &r) -> Future<Done> {
                if (!r.hasValue()) {
                    _services.logger.error(u"Onboarding completion failed: "_s + r.error().toString());
                    toast(finishFailed);
                    return Future<Done>::ready(Done{});
                }
                const auto &reply = r.value();
                if (!reply) {
                    toast(finishFailed);
                    return Future<Done>::ready(Done{});
                }
                if (!reply->isSuccess()) {
                    // A server fault says nothing the user can act on; a refusal says why.
                    const bool serverFault = reply->statusCode().value_or(0) >= 500;
                    toast(serverFault ? finishFailed : replyMessage(*reply, finishFailed));
                    return Future<Done>::ready(Done{});
                }
                if (_disposed)
                    return Future<Done>::ready(Done{});
                return enterWorkspace();
            });
    });
}

// Opens the finishing page and, once it reports success, clears the drafts, hands over the first
// work text and goes home. Both the status check at the start and a completion can lead here, so
// _entering lets only one through while the page is open. If the page returns false, the drafts
// are not cleared and the setup can go on.
Future<Done> OnboardingSetupScreenController::enterWorkspace()
{
    if (_entering || !_services.openFinishingPage)
        return Future<Done>::ready(Done{});
    _entering = true;
    return _services.openFinishingPage().then(this, [this](bool entered) -> Future<Done> {
        _entering = false;
        if (!entered || _disposed)
            return Future<Done>::ready(Done{});
        Future<Done> cleared =
            _services.clearDrafts ? _services.clearDrafts(_userKey) : Future<Done>::ready(Done{});
        return cleared
            .then(this,
                  [this](const Done &) -> Future<Done> {
                      const QString goal = _answers.goalText.trimmed();
                      // An intent already queued goes first; the goal is offered only when nothing
                      // else is waiting.
                      if (!goal.isEmpty() && !(_services.hasQueuedIntent && _services.hasQueuedIntent())) {
                          if (_services.setFirstWorkDraft)
                              _services.setFirstWorkDraft(firstWorkText(goal));
                          if (_services.queueForNextShell)
                              _services.queueForNextShell();
                      }
                      return _services.routeHistory ? _services.routeHistory() : Future<Done>::ready(Done{});
                  })
            .then(this, [this](const Done &) {
                if (_disposed)
                    return;
                if (_services.markFreshOnboardingComplete)
                    _services.markFreshOnboardingComplete();
                _tracker.event(u"chat_entered"_s, {{u"entry_type"_s, u"free_onboarding"_s}});
                if (_services.completeOnboardingFlow)
                    _services.completeOnboardingFlow();
                if (_services.clearAllTo)
                    _services.clearAllTo(homeRoute);
            });
    });
}

} // namespace osvara::onboarding
