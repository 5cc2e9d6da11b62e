#pragma once
// Registers every long-lived service in the locator, one area after another, and gives the route
// table its hooks; the areas' builders sit beside it.
#include "app/app_builders.h"

namespace osvara::app {

void injectDependency();

} // namespace osvara::app
