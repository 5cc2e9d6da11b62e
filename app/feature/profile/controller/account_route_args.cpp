/*
 * Checks that an action is set before running it, since calling an empty std::function throws, and
 * recognises route arguments by their exact stored type.
 */
#include "feature/profile/controller/account_route_args.h"

namespace osvara::profile {

void AccountRouteArgs::runLogOut() const
{
    if (logOut)
        logOut();
}

void AccountRouteArgs::runDeleteAccount() const
{
    if (deleteAccount)
        deleteAccount();
}

bool AccountRouteArgs::isAccountRouteArgs(const QVariant &argument)
{
    return argument.metaType() == QMetaType::fromType<AccountRouteArgs>();
}

} // namespace osvara::profile
