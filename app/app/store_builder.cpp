/*
 * Wires the agent store into the application: first its client, reviews, catalog and detail
 * controllers, then the coordinator of catalog links, then the route table's argument readers. The
 * coordinator reaches the rest of the program through the functions put into its Services here:
 * links come in from the inbox and the install referrer, pages go out through the navigator, and
 * values are kept in storage. Its factory captures by value, since it can run after buildStore has
 * returned.
 */
#include "app/app_builders.h"
#include "app/catalog_link_inbox.h"
#include "core/async/qt_scheduler.h"
#include "core/config/env.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/platform/platform_channels.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_generator.h"
#include "core/storage/qent_storage.h"
#include "feature/store/controller/agent_store_registration.h"
#include "feature/store/controller/catalog_link_coordinator.h"
#include "feature/store/model/creator_skill_detail_route_args.h"
#include "feature/store/model/service_detail_route_args.h"

namespace osvara::app {

using namespace osvara::core;

Store buildStore(ServiceLocator &l, const Platform &platform, const Session &session, RouteHooks &routes)
{
    Store built;
    // The agent store's client and the application's one agent catalog; "/service-detail" opens a pack id.
    httpConfig(l);
    // The shared objects are handed on in the returned Store; buildStorePages takes details and
    // reviews from there for the detail pages.
    const store::AgentStore agents = store::registerAgentStore(l, session.http, session.socket);
    built.service = agents.service;
    built.reviews = agents.reviews;
    built.catalog = agents.catalog;
    built.details = agents.details;
    // The one coordinator of catalog links: the host's inbox, the root navigator, key-value storage.
    built.links = registerLazy<store::CatalogLinkCoordinator>(l, [channels = platform.channels,
                                                                  navigatorKey = platform.navigatorKey,
                                                                  navigation = platform.navigation] {
        store::CatalogLinkCoordinator::Services cs;
        CatalogLinkInbox *inbox = &CatalogLinkInbox::instance();
        cs.subscribe = [inbox](std::function<void(const QString &)> onLink) -> std::function<void()> {
            // The inbox is both sender and context, so the subscription lasts until the returned
            // function is called. Merely dropping that function does not disconnect it.
            const auto connection = QObject::connect(inbox, &CatalogLinkInbox::linkArrived, inbox, onLink);
            return [connection] { QObject::disconnect(connection); };
        };
        cs.launchLink = [inbox] {
            // The inbox reports the absence of a link as an empty string, which becomes nullopt
            // here so that it is not taken for a link.
            const QString link = inbox->launchLink();
            return Future<std::optional<QString>>::ready(link.isEmpty() ? std::nullopt
                                                                        : std::optional<QString>(link));
        };
        // No platform service of this desktop answers the channel; its failure is ignored.
        cs.installReferrer = [channels]() -> Future<Expected<QVariantMap, QString>> {
            // Without channels the caller still gets a completed future, with the same error as a
            // failed call.
            if (!channels)
                return Future<Expected<QVariantMap, QString>>::ready(
                    core::unexpected(QStringLiteral("The install referrer is not available")));
            return channels
                ->invokeMethod(QStringLiteral("osvara/catalog_install_referrer"), QStringLiteral("get"))
                .then(nullptr, [](const MethodResult &r) -> Expected<QVariantMap, QString> {
                    // Both tests are needed: a successful reply holding something other than a
                    // map, such as a plain string, is also turned into the error.
                    if (r.kind != MethodResult::Kind::success || r.value.typeId() != QMetaType::QVariantMap)
                        return core::unexpected(QStringLiteral("The install referrer is not available"));
                    return r.value.toMap();
                });
        };
        // The navigator is looked up at each call, because it can appear after the coordinator was
        // made.
        cs.hasNavigator = [navigatorKey] { return navigatorKey->navigator() != nullptr; };
        cs.push = [navigation](const QString &route, const QVariant &argument) {
            // Only whether the push produced a result is reported; the result itself is dropped.
            return navigation.toWithParameters(route, argument).has_value();
        };
        cs.read = [](const QString &key) { return QentStorage::instance().readIfOpen(key); };
        cs.write = [](const QString &key, const QString &value) {
            QentStorage::instance().storeIfOpen(key, value);
        };
        cs.remove = [](const QString &key) {
            // A closed store keeps the link; it is opened again at the next readiness.
            try {
                // Only QentStorageException is absorbed here; another kind of exception would
                // still reach the coordinator.
                QentStorage::instance().deleteKey(key);
            } catch (const QentStorageException &) {
            }
        };
        cs.webHost = Env::webHost();
        // Made without a parent, because Services needs the scheduler before the coordinator that
        // will own it exists.
        auto *clock = new core::QtScheduler;
        cs.scheduler = clock;
        auto coordinator = std::make_shared<store::CatalogLinkCoordinator>(std::move(cs));
        // From here the coordinator owns the scheduler. QObject deletes children in its base
        // destructor, so the scheduler is still there while the coordinator's own members are
        // destroyed.
        clock->setParent(coordinator.get());
        return coordinator;
    });
    routes.serviceDetailPackId = [](const QVariant &arguments) -> std::optional<QString> {
        // Arguments that cannot be read as service detail arguments give no pack id.
        const auto args = store::ServiceDetailRouteArgs::fromObject(arguments);
        return args ? std::optional<QString>(args->packId()) : std::nullopt;
    };
    routes.creatorSkillDetail = &store::CreatorSkillDetailRouteArgs::read;
    return built;
}

} // namespace osvara::app
