#pragma once
// The desktop's services for the whole process: the motion policy that follows the desktop's
// setting, the root navigator with its observers, the engine, haptics and the update service.
namespace osvara::core {
class ServiceLocator;
}

namespace osvara::app {

void buildPlatform(core::ServiceLocator &l);

// Whether the desktop asks for no animations now: the application's one motion policy, which the
// views' controllers read when they are built.
bool reducedMotion();

} // namespace osvara::app
