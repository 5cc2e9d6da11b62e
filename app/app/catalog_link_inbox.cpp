/*
 * Builds the one shared link inbox at its first request.
 */
#include "app/catalog_link_inbox.h"

namespace osvara::app {

CatalogLinkInbox &CatalogLinkInbox::instance()
{
    static CatalogLinkInbox inbox;
    return inbox;
}

} // namespace osvara::app
