#include "app/app_builders.h"
#include "app/journey_shell_adapter.h"
#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/platform/app_lifecycle.h"
#include "core/service/qentAuth/qent_auth.h"
#include "feature/journey/journey_controller.h"
#include "feature/journey/journey_scope.h"
#include "feature/journey/product_education_controller.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/model/profile_network_service.h"

namespace osvara::app {

using namespace osvara::core;

void buildJourney(ServiceLocator &l)
{
    l.registerLazySingleton<journey::JourneyScope>([&l] {
        journey::JourneyScope::Services js;
        js.userId = [&l]() -> std::optional<QString> {
            if (l.isRegistered<profile::ProfileScope>()) {
                const auto &user = l.get<profile::ProfileScope>().profileController()->state().user;
                if (user && user->id && !user->id->trimmed().isEmpty())
                    return user->id;
            }
            if (const auto user = session::QentAuth::curentUser())
                return user->id;
            return std::nullopt;
        };
        js.make = [&l](const std::optional<QString> &userId) {
            journey::JourneyController::Services cs;
            cs.repository = std::make_shared<journey::JourneyRepository>(l.getShared<HttpClient>());
            cs.userId = userId;
            if (userId)
                cs.cache.emplace(*userId, journey::JourneyCacheStore::Storage::app());
            cs.isCurrentUser = [](const QString &id) {
                const auto user = session::QentAuth::curentUser();
                return user && user->id && user->id->trimmed() == id;
            };
            cs.lifecycle = &AppLifecycle::instance();
            return std::make_unique<journey::JourneyController>(std::move(cs));
        };
        return std::make_shared<journey::JourneyScope>(std::move(js));
    });
    l.registerLazySingleton<JourneyShellAdapter>(
        [&l] { return std::make_shared<JourneyShellAdapter>(l.get<journey::JourneyScope>()); });
    // The in-app lessons for the whole run, over the profile REST client and key-value storage.
    l.registerLazySingleton<journey::ProductEducationController>([&l] {
        return std::make_shared<journey::ProductEducationController>(
            l.getShared<profile::ProfileNetworkService>(),
            journey::ProductEducationStore(journey::ProductEducationStore::Storage::app()));
    });
}

} // namespace osvara::app
