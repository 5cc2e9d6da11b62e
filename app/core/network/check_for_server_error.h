#pragma once
// Mixin for controllers and services that make REST calls: tests a reply and shows the error toast.
#include "core/network/server_response.h"

#include <QString>
#include <optional>

namespace osvara::core {

struct ErrorOccuredOptions {
    QString errorMessage; // shown when there is no response
    QString otherMessage; // shown instead of the server's message for a failed response
    bool showToast = true;
};

class CheckForServerError {
public:
    using Options = ErrorOccuredOptions;

    // False for a successful response. Otherwise shows the error toast (unless showToast is false)
    // with otherMessage, else the server's own message, else "Please Try Again" for a response, or with
    // errorMessage, else "Please Try Again" without one; then true. The name keeps the service's own
    // spelling.
    static bool errorOccured(const std::optional<ServerResponse> &response, const Options &options = {});
};

} // namespace osvara::core
