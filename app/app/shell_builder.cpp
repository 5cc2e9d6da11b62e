/*
 * Registers a factory that builds the controller of each signed-in shell page. The controller
 * receives its whole surroundings as callbacks: the current user, storage, the chat, and makers
 * for the Journey, Discover and Scheduled pages and for the sheets, which are built only when the
 * shell asks for them. Data flows back from the chat through its state signal, which is turned
 * into a snapshot for the shell. Helper objects that must exist before their page are created
 * without a parent and given to the page once it exists.
 */
#include "app/app_builders.h"
#include "app/journey_shell_adapter.h"
#include "app/profile_sheet_wiring.h"
#include "app/scheduled_pages.h"
#include "core/async/qt_scheduler.h"
#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/platform/motion_policy.h"
#include "core/platform/platform_channels.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/storage/qent_storage.h"
#include "core/toast/qent_toast.h"
#include "core/update/update_keys.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_controller.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/home/controller/main_shell_controller.h"
#include "feature/home/controller/shell_scope.h"
#include "feature/journey/journey_keys.h"
#include "feature/journey/journey_scope.h"
#include "feature/journey/view/journey_goal_choice_controller.h"
#include "feature/journey/view/journey_milestone_sheet_controller.h"
#include "feature/journey/view/journey_page_controller.h"
#include "feature/store/controller/catalog_link_coordinator.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/view/discover_page_controller.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>

namespace osvara::app {

using namespace osvara::core;

namespace {

// The Journey destination's page over the user's journey and the workspace's values.
QObject *newJourneyPage(const Areas &areas, QObject *owner)
{
    // The journey controller is taken from the scope when the page is made, so a later page picks
    // up whatever controller the scope holds then.
    journey::JourneyPageController::Services ps;
    ps.journey = areas.journey.scope->get().controller();
    ps.workspace = areas.chat.workspace.get();
    // The scheduler has to exist before the page that uses it, so it starts without a parent and
    // is handed to the page below; without that step it would leak.
    auto *clock = new core::QtScheduler;
    ps.scheduler = clock;
    ps.motion = areas.platform.motion.get();
    // Opening a conversation is dispatched as an intent for the Work destination, so this page
    // needs no pointer to the shell.
    ps.openInWork = [](const QString &conversationId) {
        ShellIntent intent{
            ShellDestination::Work, QVariantMap{{QStringLiteral("conversationId"), conversationId}}, {}, {}};
        ShellIntentController::instance().dispatch(intent);
    };
    auto *page = new journey::JourneyPageController(std::move(ps), owner);
    clock->setParent(page);
    return page;
}

// The Discover destination's page over the one agent catalog and the shared client.
QObject *newDiscoverPage(const Areas &areas, QObject *owner)
{
    auto *catalog = &areas.store.catalog->get();
    // Both the Discover controller and this service catalog use the same agent catalog. Only the
    // two objects created here are parented to the page; the agent catalog belongs to the store
    // area and must not be.
    auto *serviceCatalog = new store::ServiceCatalogController(catalog);
    store::DiscoverController::Services ds;
    ds.catalog = catalog;
    ds.serviceCatalog = serviceCatalog;
    ds.get = [client = areas.session.http](const QString &path) { return client->get(path); };
    ds.userId = [] {
        const auto user = session::QentAuth::curentUser();
        // Gives an empty string both when nobody is signed in and when the user has no id, so the
        // two cases look the same to the caller.
        return user && user->id ? *user->id : QString();
    };
    ds.now = [] { return QDateTime::currentDateTime(); };
    ds.read = [](const QString &key) { return QentStorage::instance().readIfOpen(key); };
    ds.write = [](const QString &key, const QString &value) {
        QentStorage::instance().storeIfOpen(key, value);
    };
    auto *discover = new store::DiscoverController(std::move(ds));
    auto *page = new store::DiscoverPageController(discover, owner);
    serviceCatalog->setParent(page);
    discover->setParent(page);
    return page;
}

// The milestone's celebration sheet: the image grabbed from its view, copied or saved.
QObject *newMilestoneSheet(const MotionPolicy *motion, const journey::JourneyMilestone &milestone,
                           QObject *owner)
{
    journey::JourneyMilestoneSheetController::Services ms;
    ms.capture = [](QQuickItem *item, const QSize &pixels) {
        core::Promise<Expected<QImage, QString>> done;
        const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage(pixels);
        // A null grab means the item could not be rendered, for example because it is not in a
        // window. The promise is resolved with an error at once, as no ready signal will follow.
        if (!grab) {
            done.resolve(core::unexpected(QStringLiteral("Celebration image is not ready")));
            return done.future();
        }
        // The result lives until it has answered; it is released once the event loop turns.
        auto keep = std::make_shared<QSharedPointer<QQuickItemGrabResult>>(grab);
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, grab.data(), [done, keep] {
            done.resolve((*keep)->image());
            QMetaObject::invokeMethod(
                qApp, [keep] { keep->reset(); }, Qt::QueuedConnection);
        });
        return done.future();
    };
    ms.copyImage = [](const QImage &image) { QGuiApplication::clipboard()->setImage(image); };
    ms.chooseSaveFile = [](const QString &title, const QString &name) {
        // The platform is looked up at each save. Without one the answer is an empty optional.
        auto *platform = chat::AttachmentPreviewCoordinator::instance().desktopPlatform();
        return platform ? platform->chooseSaveFile(title, name)
                        : Future<std::optional<QString>>::ready(std::nullopt);
    };
    auto *clock = new core::QtScheduler;
    ms.scheduler = clock;
    ms.reduceMotion = reducedMotion(motion);
    auto *sheet = new journey::JourneyMilestoneSheetController(milestone, std::move(ms), owner);
    clock->setParent(sheet);
    return sheet;
}

// "Check for Updates…": the host's updates channel answers true once a check has started.
Future<bool> checkForUpdates(PlatformChannels *channels)
{
    // No channels means no host to ask, which counts as a check that did not start.
    if (!channels)
        return Future<bool>::ready(false);
    return channels->invokeMethod(kUpdatesChannel, update_keys::checkForUpdatesMethod)
        .then(nullptr, [](const MethodResult &r) {
            // All three conditions are needed: a successful reply carrying the text "true" still
            // gives false, since its type is not a boolean, and so does any error reply.
            return r.kind == MethodResult::Kind::success && r.value.typeId() == QMetaType::Bool &&
                   r.value.toBool();
        });
}

// The controller of a new signed-in shell page, over the signed-in user's chat.
home::MainShellController *newShellController(const Areas &areas, const Chat &chatArea, int initialIndex,
                                              const std::optional<QVariantMap> &initialChatArgs,
                                              QObject *parent)
{
    // This pointer can be null, so the code below guards each use of it.
    chat::ChatController *chatController = chatArea.scope->controller();
    home::MainShellController::Services s;
    s.intents = &ShellIntentController::instance();
    s.routes = areas.platform.navigation.routes();
    // Without a signed-in user the account id, name and email keep their defaults.
    if (const auto user = session::QentAuth::curentUser()) {
        s.accountId = user->id;
        s.fullName = user->fullName();
        s.email = user->email.value_or(QString());
    }
    s.read = [](const QString &key) { return QentStorage::instance().readIfOpen(key); };
    s.store = [](const QString &key, const QString &value) {
        QentStorage::instance().storeIfOpen(key, value);
    };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.chat = chatController;
    // The callbacks can outlive the chat controller. This guard turns null when the controller is
    // destroyed, and each callback then does nothing or returns an empty or negative result
    // instead of touching freed memory.
    QPointer<chat::ChatController> chatGuard(chatController);
    s.chatSnapshot = [chatGuard] {
        return chatGuard ? home::ShellChatSnapshot::of(chatGuard->state()) : home::ShellChatSnapshot{};
    };
    s.clearMessages = [chatGuard] {
        if (chatGuard)
            chatGuard->newConversation();
    };
    s.openConversation = [chatGuard](const QString &id) {
        if (chatGuard)
            chatGuard->openConversation(id);
    };
    // The conversation is added before its messages are requested. The load's own result is
    // discarded, so the caller learns that loading has ended but not how; with the chat gone the
    // future is already complete.
    s.loadConversation = [chatGuard](const QString &id) -> Future<Done> {
        if (!chatGuard)
            return Future<Done>::ready(Done{});
        chatGuard->addConversation(id);
        return chatGuard->loadMessages(id, 30, false, std::nullopt, true).then(nullptr, [](const auto &) {});
    };
    // The context is passed on as an optional, so an empty one reaches the provider as well.
    s.applyReplyContext = [reply =
                               areas.chat.reply](const std::optional<chat::ScheduledReplyContext> &context) {
        reply->set(context);
    };
    s.createFolder = [chatGuard](const QString &name) {
        return chatGuard ? chatGuard->conversations().createConversationFolder(name)
                         : Future<bool>::ready(false);
    };
    s.workspaceSlots = areas.chat.workspace.get();
    // Resolved right here, unlike the catalog links below, which are looked up only when the shell
    // reports that it is ready or not.
    s.journey = &areas.journey.shell->get();
    // The areas are copied into the maker because the shell calls it later, when the reference
    // given to this function may no longer be valid.
    s.makeJourneyPage = [areas](QObject *owner) { return newJourneyPage(areas, owner); };
    s.setCatalogLinksReady = [links = areas.store.links](bool ready) { links->get().setAppReady(ready); };
    s.makeDiscoverPage = [areas](QObject *owner) { return newDiscoverPage(areas, owner); };
    s.makeScheduledPage = [areas](QObject *owner) { return newScheduledTasksPage(areas, owner); };
    // The scope's address is taken once, but its controller is asked for at each dialog, so every
    // dialog gets the one current at that moment.
    s.makeGoalChoice = [chatGuard, journeys = &areas.journey.scope->get()](
                           const QString &conversationId, const QString &title, QObject *owner) -> QObject * {
        auto reload = [chatGuard]() -> Future<bool> {
            if (!chatGuard)
                return Future<bool>::ready(false);
            // Completion of the reload is mapped to true; false comes from this callback only when
            // the chat is already gone.
            return chatGuard->reloadConversations().then(nullptr, [](const Done &) { return true; });
        };
        auto *choice = new journey::JourneyGoalChoiceController(journeys->controller(), conversationId, title,
                                                                reload, owner);
        // The shell's snack bar host says so; the dialog has already closed.
        QObject::connect(choice, &journey::JourneyGoalChoiceController::failed, choice,
                         [] { QentToast::showError(journey::keys::journeyError.toString()); });
        return choice;
    };
    s.makeMilestoneSheet = [motion = areas.platform.motion](const journey::JourneyMilestone &milestone,
                                                            QObject *owner) {
        // The motion policy is captured through its own holder, while the sheet receives just the
        // pointer.
        return newMilestoneSheet(motion.get(), milestone, owner);
    };
    s.makeProfileSheet = [areas](QObject *owner) { return newProfileSheet(areas, owner); };
    s.checkForUpdates = [channels = areas.platform.channels] { return checkForUpdates(channels); };
    auto *shell = new home::MainShellController(std::move(s), initialIndex, initialChatArgs, parent);
    if (chatController) {
        // The shell is the connection's context object, so Qt disconnects the handler when the
        // shell is destroyed and the raw shell pointer in it is not used afterwards.
        QObject::connect(chatController, &chat::ChatController::stateChanged, shell, [shell, chatGuard] {
            if (chatGuard)
                shell->chatStateChanged(home::ShellChatSnapshot::of(chatGuard->state()));
        });
    }
    return shell;
}

} // namespace

// Nothing is built here except the scope. The factory runs for each shell page and reads the user
// and the chat controller at that time, so a page opened after a change of account gets the new
// user's details.
void buildShell(ServiceLocator &l, const Areas &areas, const Chat &chatArea)
{
    // Each signed-in shell page gets its controller over the user's chat.
    l.registerSingleton(std::make_shared<home::ShellScope>(
        [areas, chatArea](int initialIndex, const std::optional<QVariantMap> &initialChatArgs,
                          QObject *parent) {
            return newShellController(areas, chatArea, initialIndex, initialChatArgs, parent);
        }));
}

} // namespace osvara::app
