#pragma once
// The journey: the signed-in user's journey (one controller per user id, its summary cached per
// user), the shell's view of it, and the in-app lessons for the whole run.
namespace osvara::core {
class ServiceLocator;
}

namespace osvara::app {

void buildJourney(core::ServiceLocator &l);

} // namespace osvara::app
