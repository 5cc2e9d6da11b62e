#pragma once
// The link-metadata store the chat views that QML creates take when they are built. Boot gives it
// once, where it builds the application scope; none leaves link titles and icons empty.
#include <memory>

namespace osvara::chat {

class LinkMetadataStore;

void provideLinkMetadataStore(std::shared_ptr<LinkMetadataStore> store);
std::shared_ptr<LinkMetadataStore> providedLinkMetadataStore();

} // namespace osvara::chat
