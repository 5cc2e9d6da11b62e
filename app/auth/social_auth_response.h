#pragma once
// The sign-in reply: the signed-in user and the session tokens, read leniently from the top level
// and from "data".
#include "core/async/expected.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::auth {

struct SocialAuthUser {
    std::optional<QString> id;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QString> picture;
    std::optional<QString> assistantName;
    std::optional<QString> assistantTone;
    std::optional<QString> timezone;
    std::optional<QString> onboardingContext;
    bool onboardingMemorySeedEnabled = true;
    bool onboardingCompleted = false;
    std::optional<QString> authProvider;
    std::optional<QString> googleId;

    static SocialAuthUser fromJson(const QJsonObject &json);
    // The cached-user form: "id", "email", "name", "firstname", "lastname" always (null when
    // absent), the optional texts only when present, both flags always.
    QJsonObject toJson() const;

    bool operator==(const SocialAuthUser &) const = default;
};

struct SocialAuthResponse {
    std::optional<bool> isNewUser;
    std::optional<SocialAuthUser> user;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;

    // Fails when "isNewUser" (or "is_new_user") is neither a boolean nor null.
    static core::Expected<SocialAuthResponse, QString> fromJson(const QJsonObject &json);
};

} // namespace osvara::auth
