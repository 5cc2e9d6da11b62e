#pragma once
// MainShellController: the signed-in shell. It owns the current destination and the destinations
// built so far, restores the last destination and conversation per user, applies shell intents
// (attached after the page's first frame, detached when disposed), starts new work, opens an agent
// into Work, and shows journey milestones when the user is free to see them. It calls no backend.
// UI thread only.
#include "core/async/future.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/scheduled_reply_context.h"
#include "feature/chat/model/selected_mini_app.h"
#include "feature/home/controller/desktop_workspace_state.h"
#include "feature/home/controller/main_shell_ui_state.h"
#include "feature/home/controller/shell_chat_snapshot.h"
#include "feature/home/controller/shell_journey.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::home {

// A page a destination's nested navigator opens: its view and its initial properties.
struct DesktopRoute {
    Q_GADGET
    QML_VALUE_TYPE(desktopRoute)
    QML_UNCREATABLE("Resolved by the route table")
    Q_PROPERTY(QUrl source MEMBER source FINAL)
    Q_PROPERTY(QVariantMap properties MEMBER properties FINAL)
    Q_PROPERTY(bool inSurface MEMBER inSurface FINAL)
public:
    QUrl source;
    QVariantMap properties;
    bool inSurface = false;
};

class MainShellController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell scope")
    Q_PROPERTY(osvara::home::MainShellUiState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::home::DesktopWorkspaceState *workspace READ workspace CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatControllerBase *chat READ chat CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::WorkspaceSlots *workspaceSlots READ workspaceSlots CONSTANT FINAL)
public:
    static inline const QString keyPrefix = QStringLiteral("macos_workspace_v2_");
    static constexpr qint64 milestoneHoldMs = 9 * 60 * 1000;

    struct Services {
        core::ShellIntentController *intents = nullptr;
        // The signed-in user's id and display texts, taken once.
        std::optional<QString> accountId;
        QString fullName;
        QString email;
        // Key-value storage; writes are not awaited.
        std::function<std::optional<QString>(const QString &key)> read;
        std::function<void(const QString &key, const QString &value)> store;
        std::function<QDateTime()> now;
        // The chat the Work destination shows, for its page, and what the shell asks of it.
        chat::ChatControllerBase *chat = nullptr;
        std::function<ShellChatSnapshot()> chatSnapshot;
        std::function<void()> clearMessages;
        std::function<void(const QString &conversationId)> openConversation;
        // Reloads a conversation (forcing a refresh) for a chat intent.
        std::function<core::Future<core::Done>(const QString &conversationId)> loadConversation;
        std::function<void(const std::optional<chat::ScheduledReplyContext> &)> applyReplyContext;
        chat::WorkspaceSlots *workspaceSlots = nullptr;
        // Absent: the journey is off (nothing loads, no milestone is claimed).
        ShellJourney *journey = nullptr;
        // The Journey destination's page controller and a milestone sheet's, parented to the
        // shell; absent: the destination's placeholder and the plain milestone dialog.
        std::function<QObject *(QObject *parent)> makeJourneyPage;
        // The Discover destination's page controller, parented to the shell; absent: its placeholder.
        std::function<QObject *(QObject *parent)> makeDiscoverPage;
        // The Scheduled destination's page controller, parented to the shell; absent: its placeholder.
        std::function<QObject *(QObject *parent)> makeScheduledPage;
        std::function<QObject *(const journey::JourneyMilestone &milestone, QObject *parent)>
            makeMilestoneSheet;
        // Choosing a chat's goal; absent: nothing opens.
        std::function<QObject *(const QString &conversationId, const QString &title, QObject *parent)>
            makeGoalChoice;
        std::function<void(bool ready)> setCatalogLinksReady;
        // The settings dialog's controller, parented to the shell; absent: the dialog stays empty.
        std::function<QObject *(QObject *parent)> makeProfileSheet;
        // Creates a conversation folder; true when it was created.
        std::function<core::Future<bool>(const QString &name)> createFolder;
        // The host's answer to "Check for Updates…"; a failure is not true.
        std::function<core::Future<bool>()> checkForUpdates;
        // The route table of the nested navigators' pages; absent: one without hooks.
        std::shared_ptr<const core::RouteGenerator> routes;
    };

    MainShellController(Services services, int initialIndex,
                        const std::optional<QVariantMap> &initialChatArgs, QObject *parent = nullptr);
    ~MainShellController() override;

    const MainShellUiState &state() const { return _state; }
    DesktopWorkspaceState *workspace() { return &_workspace; }
    chat::ChatControllerBase *chat() const { return _services.chat; }
    chat::WorkspaceSlots *workspaceSlots() const { return _services.workspaceSlots; }
    bool isAttached() const { return _token != 0; }
    bool isDisposed() const { return _disposed; }
    std::optional<QString> destinationKey() const;
    std::optional<QString> conversationKey() const;
    const std::optional<journey::JourneyMilestone> &pendingMilestone() const { return _pendingMilestone; }
    bool milestoneBusy() const { return _milestoneBusy; }

    // The page's first frame: attach to the intents, catalog links ready, then the journey's
    // milestone once it has loaded.
    Q_INVOKABLE void firstFrameShown();
    // Selects a destination (0 to 3); selecting the current one again repeats everything and
    // returns that destination to its root page.
    Q_INVOKABLE void select(int index);
    // Clears the chat, shows Work and asks its composer for the keyboard focus.
    Q_INVOKABLE void newWork();
    // Whether the shell's route is the topmost one (no page or dialog covers it).
    Q_INVOKABLE void setOnTop(bool onTop);
    // The Journey page's controller, built at the first call; null when there is none.
    Q_INVOKABLE QObject *journeyPageController();
    // The Discover page's controller, built at the first call; null when there is none.
    Q_INVOKABLE QObject *discoverPageController();
    // "Use in Work" on a store card: the agent goes into the Work composer.
    Q_INVOKABLE void useAgent(const QString &packId, const QString &name, const QString &logoUrl,
                              const QStringList &providerLogoUrls);
    // The settings dialog's controller, built at the first call; null when there is none.
    Q_INVOKABLE QObject *profileSheetController();
    // The Scheduled page's controller, built at the first call; null when there is none.
    Q_INVOKABLE QObject *scheduledPageController();
    // The sheet controller of the milestone shown now; null when none is shown or there is none.
    Q_INVOKABLE QObject *milestoneSheetController() const { return _milestoneSheet.data(); }
    // A goal choice for the chat, kept until the next one; null when off.
    Q_INVOKABLE QObject *newGoalChoice(const QString &conversationId, const QString &title);
    // The milestone dialog asked for by milestoneRequested has closed.
    Q_INVOKABLE void milestoneDismissed();
    // "Check for Updates…": updateUnavailable follows an answer that is not true.
    Q_INVOKABLE void checkForUpdates();
    // Creates a folder of that name (trimmed; nothing for a blank one) and says how it went.
    Q_INVOKABLE void createFolder(const QString &name);
    // A page for a destination's nested navigator.
    Q_INVOKABLE osvara::home::DesktopRoute desktopRoute(const QString &name, const QVariant &argument) const;
    // Detaches and ends every wait; then deletes the controller once the event loop turns.
    Q_INVOKABLE void close();

    void openAgent(const chat::SelectedMiniApp &agent);
    void chatStateChanged(const ShellChatSnapshot &next);
    void applicationResumed();
    void dispose();

    // The label of the account button ("Account" when blank) and its avatar letter.
    static QString accountLabelOf(const QString &fullName, const QString &email);
    static QString avatarLetterOf(const QString &label);

signals:
    void stateChanged();
    // A page to push on a destination's navigator, once the destination is built.
    void pushRequested(int destination, const QString &routeName, const QVariant &argument);
    // The destination's navigator is to show its root page again.
    void destinationRootRequested(int destination);
    // The milestone sheet is to open for this milestone (its day key empty when it is no date).
    void milestoneRequested(const QString &milestoneId, int threshold, const QString &earnedDay);
    void updateUnavailable();

private:
    void applyShellIntent(const core::ShellIntent &intent);
    void setState(MainShellUiState next);
    void markBuilt(MainShellUiState &next, int index);
    void storeDestination(const QString &value);
    void loadChatIntent(const QVariantMap &args);
    void openBuiltChat(bool workWasBuilt);
    void tryShowMilestone();
    bool chatBlocksMilestone() const;
    core::Future<core::Done> loadJourney();
    QDateTime now() const;

    Services _services;
    DesktopWorkspaceState _workspace;
    MainShellUiState _state;
    std::optional<QString> _accountId;
    std::optional<QString> _lastConversationId;
    ShellChatSnapshot _chat;
    core::ShellIntentController::Token _token = 0;
    int _chatIntentGeneration = 0;
    bool _onTop = true;
    bool _disposed = false;
    bool _attachedOnce = false;
    bool _milestoneBusy = false;
    std::optional<journey::JourneyMilestone> _pendingMilestone;
    std::optional<QDateTime> _pendingMilestoneSince;
    std::optional<core::Promise<core::Done>> _presenting;
    QPointer<QObject> _journeyPage;
    QPointer<QObject> _discoverPage;
    QPointer<QObject> _scheduledPage;
    QPointer<QObject> _milestoneSheet;
    QPointer<QObject> _goalChoice;
    QPointer<QObject> _profileSheet;
};

} // namespace osvara::home
