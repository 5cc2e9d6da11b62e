#pragma once
// The store's detail pages get their controllers from here: the route table asks for one per page
// and the page's view owns it.
namespace osvara::core {
struct RouteHooks;
}

namespace osvara::app {

// Points the route table's page hooks at the locator's store services.
void registerStoreDetailPages(core::RouteHooks &routes);

} // namespace osvara::app
