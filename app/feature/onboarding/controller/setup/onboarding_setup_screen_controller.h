#pragma once
// OnboardingSetupScreenController: the conversational setup screen. It owns the user's answers,
// restores the local draft and resumes at the first step whose answer is missing, validates each
// step, moves through the shared setup controller (skipping the spend and weekly-use steps for a
// user without subscriptions), writes the local draft 350 ms after the last change (at once on a
// step move), keeps the server draft in step through chained saves, submits the finished setup and,
// once the finishing page confirms, takes the user into the workspace. It publishes one
// OnboardingSetupScreenUiState and plays each step's illustration. Timers run on the injected
// scheduler. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/logging/qent_logger.h"
#include "core/model/current_user.h"
#include "core/platform/qent_haptics_feedback.h"
#include "feature/onboarding/controller/onboarding_journey_tracker.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller_base.h"
#include "feature/onboarding/model/onboarding_draft_snapshot.h"
#include "feature/onboarding/model/onboarding_draft_store.h"
#include "feature/profile/model/onboarding_answers.h"
#include "feature/profile/model/profile_network_service.h"

#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {
class MotionPolicy;
}

namespace osvara::onboarding {

class OnboardingSetupController;

class OnboardingSetupScreenController : public OnboardingSetupScreenControllerBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application for each setup screen")
public:
    static constexpr int draftWriteDelayMs = 350;
    static constexpr int timezoneSearchDelayMs = 120;
    static constexpr int focusDelayMs = 380;
    static constexpr int reducedFocusDelayMs = 100;
    static constexpr int spendHapticSpacingMs = 40;
    static constexpr int nameLimit = 120;

    struct Services {
        OnboardingSetupController *setup = nullptr; // the shared controller; outlives the screen
        // The local drafts of the user key: read (none when absent or unreadable), write, clear.
        std::function<core::Future<std::optional<OnboardingDraftSnapshot>>(const QString &userKey)> readDraft;
        std::function<core::Future<core::Done>(const QString &userKey, const OnboardingDraftSnapshot &)>
            writeDraft;
        std::function<core::Future<core::Done>(const QString &userKey)> clearDrafts;
        OnboardingJourneyTracker::Services tracker;
        core::Scheduler *scheduler = nullptr;         // outlives the screen
        core::QentHapticsFeedback *haptics = nullptr; // may be null: silent
        const core::MotionPolicy *motion = nullptr;   // may be null: animations on
        std::optional<core::CurrentUser> user;        // the signed-in user at opening
        std::function<QString()> localTimezone;       // the platform's zone id
        // GET "/users/onboarding/status".
        std::function<core::Future<profile::ProfileResult>()> status;
        std::function<void(const QString &message)> showError;
        // Entering the workspace: the finishing page's result, then the shell's hand-over.
        std::function<core::Future<bool>()> openFinishingPage;
        std::function<bool()> hasQueuedIntent;
        std::function<void()> queueForNextShell;
        std::function<void(const QString &text)> setFirstWorkDraft;
        std::function<core::Future<core::Done>()> routeHistory; // RouteHistoryEvent for "/home"
        std::function<void()> markFreshOnboardingComplete;
        std::function<void()> completeOnboardingFlow;
        std::function<void(const QString &route)> clearAllTo;
        core::QentLogger logger = core::QentLogger::load(QStringLiteral("OnboardingSetupScreen"));
    };

    // The store's synchronous calls as the screen's asynchronous ones.
    static void useStore(Services &services, std::shared_ptr<OnboardingDraftStore> store);

    explicit OnboardingSetupScreenController(Services services, QObject *parent = nullptr);
    ~OnboardingSetupScreenController() override;

    OnboardingArtMotion *artMotion() const override { return _art; }
    bool reducedMotion() const override;

    void start() override;
    void dispose() override;
    void continuePressed(int builtForStep) override;
    bool backRequested() override;
    void unsurePressed() override;
    void selectCount(int count) override;
    void selectSpend(int amount) override;
    void commitSpend(int amount) override;
    void selectChoice(const QString &id) override;
    void setNameText(const QString &text) override;
    void submitName() override;
    void setTimezoneText(const QString &text) override;
    void chooseTimezone(const QString &zone) override;

    // The draft key of the signed-in user.
    const QString &userKey() const { return _userKey; }
    // What the local draft and the server receive for the answers now.
    OnboardingDraftSnapshot snapshot() const;
    profile::OnboardingAnswers answers() const;
    // Completes when the restored draft (if any) has been applied, and when the opening ends.
    core::Future<core::Done> restored() const { return _restore; }
    core::Future<core::Done> ready() const { return _ready.future(); }
    bool isCompleting() const { return _completing; }

    // "I’m working on "<goal>". Help me take the first step: <the plan's first step>".
    static QString firstWorkText(const QString &goalText);
    // The first word of the trimmed name; "friend" without one.
    static QString firstNameOf(const QString &name);
    // The inline message of a step for the answers, or none when it passes.
    struct Answers {
        QString name;
        QString timezone;
        QString goalText;
        std::optional<QString> goalCategory;
        std::optional<QString> goalSuggestionId, motivationId, obstacleId, workingStyleId, subscriptionPainId;
        std::optional<QString> countId;
        std::optional<int> countNumber;
        std::optional<QString> spendId;
        std::optional<int> amount;
        std::optional<QString> forgottenChargeId;
        std::optional<QString> weeklyUseId;
        std::optional<QString> discoverySource;
    };
    static std::optional<QString>
    validationMessage(int step, const Answers &answers,
                      const std::function<bool(const QString &)> &isSupportedTimezone);
    // A restored draft over the answers shown at opening.
    static Answers applyDraft(const OnboardingDraftSnapshot &draft, Answers shown);
    const Answers &currentAnswers() const { return _answers; }

private:
    int currentStep() const;
    void publish();
    void playScene(int step);

    core::Future<core::Done> restoreDraft();
    void initialise();
    void detectTimezone();
    void askStatus();
    void completeReady();

    void nextStepAction();
    void previousStepAction();
    bool validate(int step);
    void scheduleFocus(int step);

    void forgetPreparedSave();
    void choiceRule(const QString &kind, const QString &id);
    void discoveryRule(const QString &id);
    void spendRule(int amount);
    void textChangeRule();
    core::Future<core::Done> writeDraftNow();
    void writeDraftLater();

    core::Future<bool> prepareServerDraft(bool showErrors);
    core::Future<bool> prepareForCompletion();
    core::Future<bool> saveStep(bool showErrors);
    core::Future<core::Done> complete();
    core::Future<core::Done> enterWorkspace();
    void toast(const QString &message) const;

    Services _services;
    OnboardingJourneyTracker _tracker;
    OnboardingArtMotion *_art = nullptr;
    QString _userKey;
    Answers _answers;
    std::optional<OnboardingDraftSnapshot> _restoredDraft;
    std::optional<QString> _validationMessage;
    int _shakeCounter = 0;
    qint64 _lastSpendHapticMs = 0;
    bool _completing = false;
    bool _entering = false;
    bool _started = false;
    bool _disposed = false;
    int _sceneStep = -1;
    core::Future<core::Done> _restore = core::Future<core::Done>::ready(core::Done{});
    core::Promise<core::Done> _ready;
    struct Save {
        core::Future<bool> result;
        bool showsErrors = false;
        quint64 id = 0;
    };
    std::optional<Save> _prepared;
    std::optional<core::Future<bool>> _previous;
    quint64 _saveIds = 0;
    core::Scheduler::TimerId _draftTimer = 0;
    core::Scheduler::TimerId _searchTimer = 0;
    core::Scheduler::TimerId _focusTimer = 0;
};

} // namespace osvara::onboarding
