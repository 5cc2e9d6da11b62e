/*
 * Gives both sign-in controllers one shared network service, and gives the social one a callback
 * that fetches the provider's credential.
 */
#include "auth/auth_scope.h"

#include "core/service/qentAuth/qent_auth.h"
#include "core/service/socialAuth/third_party_sign_in_service.h"

using namespace Qt::StringLiterals;

namespace osvara::auth {

AuthScope::AuthScope(std::shared_ptr<AuthNetworkService> service, QObject *parent)
    : QObject(parent), _email(service),
      _social(
          [](const QString &provider) {
              auto &signIn = session::ThirdPartySignInService::instance();
              // Any name other than "apple" goes to Google.
              return provider == u"apple"_s ? signIn.signInWithApple() : signIn.signInWithGoogle();
          },
          service)
{}

bool AuthScope::isSignedIn() const
{
    return session::QentAuth::isLoggeIn();
}

} // namespace osvara::auth
