/*
 * Builds the chat page's arguments from a route object, which may be a ready record or some map
 * form; the latter is converted to JSON and passed to the second overload.
 */
#include "feature/chat/model/chat_route_args.h"

#include "core/json/json_read.h"
#include "feature/chat/model/route_object.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

std::optional<ChatRouteArgs> ChatRouteArgs::fromObject(const QVariant &object)
{
    if (object.metaType() == QMetaType::fromType<ChatRouteArgs>())
        return object.value<ChatRouteArgs>();
    if (const auto json = routeObjectAsJson(object))
        return fromObject(core::JsonValue(*json));
    return std::nullopt;
}

std::optional<ChatRouteArgs> ChatRouteArgs::fromObject(const core::JsonValue &object)
{
    if (!object.isMap())
        return std::nullopt;
    const core::JsonObject json = object.toMap();
    // Trimming comes before the test, so " c1 " gives "c1" and a text of spaces gives no
    // arguments.
    const QString id = core::json::textOrEmpty(json.value(u"conversationId"_s)).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return ChatRouteArgs{id, ScheduledReplyContext::fromObject(json.value(u"replyContext"_s))};
}

} // namespace osvara::chat
