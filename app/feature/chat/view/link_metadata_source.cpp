/*
 * Keeps one process-wide store pointer in a function-local static, created on first use; both
 * sides share ownership, and reading before provideLinkMetadataStore() gives null.
 */
#include "feature/chat/view/link_metadata_source.h"

#include "feature/chat/model/link/link_metadata_store.h"

namespace osvara::chat {

namespace {

std::shared_ptr<LinkMetadataStore> &provided()
{
    static std::shared_ptr<LinkMetadataStore> store;
    return store;
}

} // namespace

void provideLinkMetadataStore(std::shared_ptr<LinkMetadataStore> store)
{
    provided() = std::move(store);
}

std::shared_ptr<LinkMetadataStore> providedLinkMetadataStore()
{
    return provided();
}

} // namespace osvara::chat
