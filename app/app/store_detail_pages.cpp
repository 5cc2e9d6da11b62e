#include "app/store_detail_pages.h"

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

using core::locator;

core::Scheduler &pageClock()
{
    static core::QtScheduler clock;
    return clock;
}

bool motionReduced()
{
    return locator().isRegistered<core::MotionPolicy>() &&
           locator().get<core::MotionPolicy>().reducedMotion();
}

// The agent and the prompt wait in Work's composer, and the shell shows Work; the Discover stack
// stays as it is.
void openPromptInWork(const store::ServicePack &pack, const QString &prompt)
{
    QStringList providerLogos;
    for (const auto &provider : pack.providers())
        providerLogos.append(provider.logoUrl());
    const auto agent =
        chat::SelectedMiniApp::fromServicePack(pack.id(), pack.name(), pack.logoUrl(), providerLogos);
    locator().get<chat::WorkspaceSlots>().setPendingMiniAppComposerDraft(
        chat::PendingMiniAppComposerDraft{agent, prompt});
    core::ShellIntentController::instance().dispatch(
        core::ShellIntentController::bare(core::ShellDestination::Work));
}

// A new conversation in Work with the skill's example as its first message.
void sendSkillMessage(const QString &text, const QJsonObject &metadata)
{
    if (!locator().isRegistered<chat::ChatUserScope>())
        return;
    chat::ChatController *chat = locator().get<chat::ChatUserScope>().controller();
    if (!chat)
        return;
    const core::JsonValue meta = core::JsonText::fromQJsonValue(metadata);
    static_cast<void>(chat->sendMessage(text, std::nullopt, meta.toMap()));
}

} // namespace

void registerStoreDetailPages(core::RouteHooks &routes)
{
    core::ServiceLocator &l = locator();
    routes.creatorPromptDetailPage = [&l](const QString &promptId,
                                          const QVariant &item) -> std::function<QObject *()> {
        return [&l, promptId, item]() -> QObject * {
            store::CreatorPromptDetailController::Services s;
            s.client = l.getShared<core::HttpClient>();
            s.scheduler = &pageClock();
            s.reducedMotion = motionReduced();
            s.openWork = [] {
                core::ShellIntentController::instance().dispatch(
                    core::ShellIntentController::bare(core::ShellDestination::Work));
            };
            s.sendMessage = &sendSkillMessage;
            s.lightHaptic = [&l] {
                if (l.isRegistered<core::QentHapticsFeedback>())
                    l.get<core::QentHapticsFeedback>().light();
            };
            s.releasedByView = true;
            std::optional<core::JsonObject> record;
            if (item.typeId() == QMetaType::QVariantMap)
                record = core::JsonText::fromQJsonValue(QJsonObject::fromVariantMap(item.toMap())).toMap();
            return new store::CreatorPromptDetailController(std::move(s), promptId, std::move(record));
        };
    };
    routes.serviceDetailPage = [&l](const QString &packId) -> std::function<QObject *()> {
        if (!l.isRegistered<store::ServiceDetailRegistry>() || !l.isRegistered<store::AgentReviewRegistry>())
            return nullptr;
        return [&l, packId]() -> QObject * {
            store::ServiceDetailPageController::Services s;
            s.detail = l.get<store::ServiceDetailRegistry>().controller(packId);
            s.reviews = l.get<store::AgentReviewRegistry>().controller(packId);
            s.client = l.getShared<core::HttpClient>();
            s.scheduler = &pageClock();
            s.reducedMotion = motionReduced();
            s.showSuccess = [](const QString &text) { core::QentToast::showSuccess(text); };
            s.showError = [](const QString &text) { core::QentToast::showError(text); };
            s.openPromptInWork = &openPromptInWork;
            s.lightHaptic = [&l] {
                if (l.isRegistered<core::QentHapticsFeedback>())
                    l.get<core::QentHapticsFeedback>().light();
            };
            s.logInfo = [](const QString &line) {
                static const core::QentLogger logger = core::QentLogger::load(u"ServiceDetailPage"_s);
                logger.info(line);
            };
            s.releasedByView = true;
            return new store::ServiceDetailPageController(std::move(s));
        };
    };
}

} // namespace osvara::app
