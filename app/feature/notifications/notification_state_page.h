#pragma once
// NotificationStatePage: one page of the server's notification state.
#include <QList>
#include <QVariantMap>
#include <optional>

namespace osvara::notifications {

struct NotificationStatePage {
    QList<QVariantMap> items;
    std::optional<QString> nextCursor;
};

} // namespace osvara::notifications
