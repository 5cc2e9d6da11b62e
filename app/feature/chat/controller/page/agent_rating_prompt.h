#pragma once
// AgentRatingPrompt: the store's reviews as the chat page's rating prompt uses them, for one agent
// pack: whether its viewer should be asked, that the prompt was shown, and the saved rating.
#include "core/async/future.h"

#include <QString>

namespace osvara::chat {

class AgentRatingPrompt {
public:
    virtual ~AgentRatingPrompt() = default;

    // Loads the pack's review page; gives whether its viewer should be prompted.
    virtual core::Future<bool> load(const QString &packId) = 0;
    virtual core::Future<core::Done> markPromptShown(const QString &packId) = 0;
    // Saves a rating of 1 to 5 without text; false when it could not be saved.
    virtual core::Future<bool> save(const QString &packId, int rating) = 0;
};

// Without the store's reviews: no viewer is ever prompted.
class NeverAgentRatingPrompt final : public AgentRatingPrompt {
public:
    core::Future<bool> load(const QString &) override { return core::Future<bool>::ready(false); }
    core::Future<core::Done> markPromptShown(const QString &) override
    {
        return core::Future<core::Done>::ready({});
    }
    core::Future<bool> save(const QString &, int) override { return core::Future<bool>::ready(false); }
};

} // namespace osvara::chat
