/*
 * Sends an error text to the handler set by setErrorToastHandler, or to QentToast when none is
 * set.
 */
#include "core/network/error_toast.h"

#include "core/toast/qent_toast.h"

namespace osvara::core {
namespace {

std::function<void(const QString &)> &handlerSlot()
{
    // Built on the first call, so a handler can be set safely even while other files' statics are
    // still being initialized.
    static std::function<void(const QString &)> handler;
    return handler;
}

void showWithToastService(const QString &message)
{
    QentToast::showError(message);
}

} // namespace

void showErrorToast(const QString &message)
{
    if (handlerSlot())
        handlerSlot()(message);
    else
        showWithToastService(message);
}

void setErrorToastHandler(std::function<void(const QString &)> handler)
{
    handlerSlot() = std::move(handler);
}

} // namespace osvara::core
