/*
 * Gives the route table two page hooks that work in two stages: the hook takes the route's
 * arguments and returns a factory, and the factory makes a new controller at each call. Services
 * are captured by value, so the factories do not rely on the Areas and Chat references after
 * buildStorePages returns. Pages act on the shell in two ways: a prompt is left as a draft in
 * Work's composer, while a skill message is sent directly through the user's chat.
 */
#include "app/app_builders.h"
#include "core/async/qt_scheduler.h"
#include "core/http/http_client.h"
#include "core/json/json_text.h"
#include "core/locator/service_locator.h"
#include "core/logging/qent_logger.h"
#include "core/platform/motion_policy.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/controller/chat_controller.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/store/controller/agent_review_registry.h"
#include "feature/store/controller/service_detail_registry.h"
#include "feature/store/view/creator_prompt_detail_controller.h"
#include "feature/store/view/service_detail_page_controller.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace osvara::app {
namespace {

// One scheduler serves the controllers of both kinds of page. It is created at first use and lives
// until the program exits, so a controller must not delete it.
core::Scheduler &pageClock()
{
    static core::QtScheduler clock;
    return clock;
}

// The agent and the prompt wait in Work's composer, and the shell shows Work; the Discover stack
// stays as it is.
void openPromptInWork(chat::WorkspaceSlots &workspace, const store::ServicePack &pack, const QString &prompt)
{
    // The logos keep the providers' order, and repeated ones are not removed.
    QStringList providerLogos;
    for (const auto &provider : pack.providers())
        providerLogos.append(provider.logoUrl());
    const auto agent =
        chat::SelectedMiniApp::fromServicePack(pack.id(), pack.name(), pack.logoUrl(), providerLogos);
    // The draft is stored before the dispatch, so it is already waiting when the shell turns to
    // Work.
    workspace.setPendingMiniAppComposerDraft(chat::PendingMiniAppComposerDraft{agent, prompt});
    core::ShellIntentController::instance().dispatch(
        core::ShellIntentController::bare(core::ShellDestination::Work));
}

// A new conversation in Work with the skill's example as its first message.
void sendSkillMessage(chat::ChatUserScope &runtime, const QString &text, const QJsonObject &metadata)
{
    // Looked up at the moment of sending, not when the page opened. Without a chat controller the
    // message is dropped and the page is not told.
    chat::ChatController *chat = runtime.controller();
    if (!chat)
        return;
    const core::JsonValue meta = core::JsonText::fromQJsonValue(metadata);
    // The result is discarded explicitly, so the page does not learn how the sending ended.
    static_cast<void>(chat->sendMessage(text, std::nullopt, meta.toMap()));
}

} // namespace

void buildStorePages(const Areas &areas, const Chat &chatArea, core::RouteHooks &routes)
{
    const std::shared_ptr<core::HttpClient> client = areas.session.http;
    const std::shared_ptr<core::MotionPolicy> motion = areas.platform.motion;
    const core::Lazy<core::QentHapticsFeedback> haptics = areas.platform.haptics;
    routes.creatorPromptDetailPage = [client, motion, haptics, runtime = chatArea.scope](
                                         const QString &promptId,
                                         const QVariant &item) -> std::function<QObject *()> {
        // The id and the item are copied into the factory, which can therefore run after the
        // route's arguments are gone.
        return [client, motion, haptics, runtime, promptId, item]() -> QObject * {
            store::CreatorPromptDetailController::Services s;
            s.client = client;
            s.scheduler = &pageClock();
            s.reducedMotion = reducedMotion(motion.get());
            // Only switches the shell to Work; unlike openPromptInWork it leaves no draft.
            s.openWork = [] {
                core::ShellIntentController::instance().dispatch(
                    core::ShellIntentController::bare(core::ShellDestination::Work));
            };
            s.sendMessage = [runtime](const QString &text, const QJsonObject &metadata) {
                sendSkillMessage(*runtime, text, metadata);
            };
            s.lightHaptic = [haptics] { haptics->get().light(); };
            s.releasedByView = true;
            std::optional<core::JsonObject> record;
            // Only a variant map becomes a record. With anything else, including no argument, the
            // controller has just the prompt id to start from.
            if (item.typeId() == QMetaType::QVariantMap)
                record = core::JsonText::fromQJsonValue(QJsonObject::fromVariantMap(item.toMap())).toMap();
            // Created without a QObject parent, since the view that asked for it is its owner.
            return new store::CreatorPromptDetailController(std::move(s), promptId, std::move(record));
        };
    };
    routes.serviceDetailPage =
        [client, motion, haptics, details = areas.store.details, reviews = areas.store.reviews,
         workspace = areas.chat.workspace](const QString &packId) -> std::function<QObject *()> {
        return [client, motion, haptics, details, reviews, workspace, packId]() -> QObject * {
            store::ServiceDetailPageController::Services s;
            // The detail and review controllers come from registries keyed by pack id, while the
            // page controller is new each time. The details registry is resolved only when a page
            // is made, not when the hook is installed.
            s.detail = details->get().controller(packId);
            s.reviews = reviews->controller(packId);
            s.client = client;
            s.scheduler = &pageClock();
            s.reducedMotion = reducedMotion(motion.get());
            s.showSuccess = [](const QString &text) { core::QentToast::showSuccess(text); };
            s.showError = [](const QString &text) { core::QentToast::showError(text); };
            // The pack comes from the page at the time of the call, so the draft carries the name
            // and logos the page then holds.
            s.openPromptInWork = [workspace](const store::ServicePack &pack, const QString &prompt) {
                openPromptInWork(*workspace, pack, prompt);
            };
            s.lightHaptic = [haptics] { haptics->get().light(); };
            s.logInfo = [](const QString &line) {
                // Loaded at the first logged line and then shared by all later pages.
                static const core::QentLogger logger = core::QentLogger::load(u"ServiceDetailPage"_s);
                logger.info(line);
            };
            s.releasedByView = true;
            return new store::ServiceDetailPageController(std::move(s));
        };
    };
}

} // namespace osvara::app
