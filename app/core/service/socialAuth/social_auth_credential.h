#pragma once
// What an identity provider (Google or Apple) proved: handed to the backend to start a session.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::session {

struct SocialAuthCredential {
    QString provider; // "google", "apple" or "google-workspace"
    QString idToken;
    std::optional<QString> accessToken;       // Google only
    std::optional<QString> authorizationCode; // Apple; the server auth code of a workspace authorisation
    std::optional<QString> email;
    std::optional<QString> firstName;
    std::optional<QString> lastName;

    // "provider" and "idToken", then the optional fields in order, each only when present.
    QByteArray toJson() const;
    // The sign-in request body: "idToken" then the present optional fields; no "provider".
    QJsonObject requestBody() const;
    // Key order of requestBody (a QJsonObject sorts its keys).
    QByteArray requestBodyText() const;

    bool operator==(const SocialAuthCredential &) const = default;
};

// A name cut at runs of white space: the first word, and the others joined by one blank.
struct SplitName {
    std::optional<QString> first;
    std::optional<QString> last;
};
SplitName splitName(const std::optional<QString> &name);

} // namespace osvara::session
