/*
 * Stores a changed context before emitting changed, so a directly connected listener reads the new
 * value.
 */
#include "feature/chat/controller/scheduled_reply_context_provider.h"

namespace osvara::chat {

void ScheduledReplyContextProvider::set(const std::optional<ScheduledReplyContext> &context)
{
    if (_context == context)
        return;
    _context = context;
    emit changed();
}

} // namespace osvara::chat
