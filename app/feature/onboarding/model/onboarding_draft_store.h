#pragma once
// OnboardingDraftStore: the local drafts of the setup in key-value storage, one per user, under
// the current key and the keys of three older flows. It keeps no state; a draft that cannot be
// read or decoded reads as none and is left where it is.
#include "core/model/current_user.h"
#include "feature/onboarding/model/onboarding_draft_snapshot.h"

#include <QString>
#include <functional>
#include <optional>

namespace osvara::onboarding {

// The text store underneath; QentStorage in the application.
struct OnboardingDraftStorage {
    std::function<std::optional<QString>(const QString &key)> read;
    std::function<void(const QString &key, const QString &value)> write;
    std::function<void(const QString &key)> remove;

    // Over the application's key-value storage (nothing happens while it is closed).
    static OnboardingDraftStorage application();
};

class OnboardingDraftStore {
public:
    explicit OnboardingDraftStore(OnboardingDraftStorage storage);

    // The user's id, else the e-mail address, else "signed-in-user"; trimmed, a blank one skipped.
    static QString userKey(const std::optional<core::CurrentUser> &user);

    // The first of the v12, v11, v10 and v9 keys that holds a text wins.
    std::optional<OnboardingDraftSnapshot> read(const QString &userKey) const;
    // Writes the JSON text under the current key.
    void write(const QString &userKey, const OnboardingDraftSnapshot &snapshot) const;
    // Removes the current, v11, v10 and v9 keys, in that order.
    void clear(const QString &userKey) const;

private:
    OnboardingDraftStorage _storage;
};

} // namespace osvara::onboarding
