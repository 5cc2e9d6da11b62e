/*
 * Wires the user's journey, the shell's adapter over it and the in-app lessons as services built
 * at first use. The builders capture the lazies and shared pointers they depend on, which keeps
 * those alive as long as the builders. The journey scope gets two closures: one finds the user id,
 * the other makes a controller for a given id.
 */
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

Journey buildJourney(ServiceLocator &l, const Session &session, const Profile &profile)
{
    Journey built;
    built.scope = registerLazy<journey::JourneyScope>(l, [profileScope = profile.scope, http = session.http] {
        journey::JourneyScope::Services js;
        js.userId = [profileScope]() -> std::optional<QString> {
            const auto &profileUser = profileScope->get().profileController()->state().user;
            // A profile id of nothing but spaces counts as missing, and the signed-in auth user is
            // asked instead.
            if (profileUser && profileUser->id && !profileUser->id->trimmed().isEmpty())
                return profileUser->id;
            if (const auto user = session::QentAuth::curentUser())
                return user->id;
            return std::nullopt;
        };
        js.make = [http](const std::optional<QString> &userId) {
            journey::JourneyController::Services cs;
            cs.repository = std::make_shared<journey::JourneyRepository>(http);
            cs.userId = userId;
            // Without a user id there is nothing to key the summary by, so the controller gets no
            // cache.
            if (userId)
                cs.cache.emplace(*userId, journey::JourneyCacheStore::Storage::app());
            // Asks the auth service at each call, so a controller made for one user can tell that
            // another has signed in since; false when nobody is.
            cs.isCurrentUser = [](const QString &id) {
                const auto user = session::QentAuth::curentUser();
                return user && user->id && user->id->trimmed() == id;
            };
            cs.lifecycle = &AppLifecycle::instance();
            return std::make_unique<journey::JourneyController>(std::move(cs));
        };
        return std::make_shared<journey::JourneyScope>(std::move(js));
    });
    built.shell = registerLazy<JourneyShellAdapter>(l, [journeys = built.scope] {
        auto scope = journeys->shared();
        // The adapter holds a bare reference to the scope; the deleter's copy of the shared
        // pointer keeps the scope alive until the adapter is deleted.
        return std::shared_ptr<JourneyShellAdapter>(new JourneyShellAdapter(*scope),
                                                    [scope](JourneyShellAdapter *a) { delete a; });
    });
    // The in-app lessons for the whole run, over the profile REST client and key-value storage.
    built.education = registerLazy<journey::ProductEducationController>(l, [service = profile.service] {
        return std::make_shared<journey::ProductEducationController>(
            service, journey::ProductEducationStore(journey::ProductEducationStore::Storage::app()));
    });
    return built;
}

} // namespace osvara::app
