#include "core/network/error_toast.h"

#include "core/logging/qent_logger.h"

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

std::function<void(const QString &)> &handlerSlot()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

void showWithToastService(const QString &message)
{
    // Until the toast service is linked in, the message goes to the log.
    QentLogger::load(u"QentToast"_s).info(u"error toast: "_s + message);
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
