#include "core/network/check_for_server_error.h"

#include "core/network/error_toast.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

bool CheckForServerError::errorOccured(const std::optional<ServerResponse> &response, const Options &options)
{
    if (response && response->isSuccess())
        return false;
    if (!options.showToast)
        return true;
    const QString fallback = u"Please Try Again"_s;
    QString text;
    if (response) {
        // A failure without a message of its own must not show the envelope's "Response received".
        if (!options.otherMessage.isEmpty())
            text = options.otherMessage;
        else
            text = response->serverMessage().value_or(fallback);
    } else {
        text = options.errorMessage.isEmpty() ? fallback : options.errorMessage;
    }
    showErrorToast(text);
    return true;
}

} // namespace osvara::core
