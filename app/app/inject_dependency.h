#pragma once
// Registers every long-lived service in the locator, one area after another, and gives the route
// table its hooks; the areas' builders sit beside it.
#include "app/onboarding_builder.h"
#include "app/platform_builder.h"
#include "app/session_builder.h"
#include "app/shell_builder.h"

namespace osvara::app {

void injectDependency();

} // namespace osvara::app
