#pragma once
// Whether the Secret Service's default collection, where the keychain keeps its entries, is locked.
// A locked collection hides its entries, so a read that found nothing asks this before it answers
// "nothing stored". No Secret Service on the session bus, or no default collection, is not locked.
#include "core/async/future.h"

namespace osvara::session {

core::Future<bool> secretServiceDefaultCollectionLocked();

} // namespace osvara::session
