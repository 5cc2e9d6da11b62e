/*
 * Reads server replies and event payloads into plain values, then decides from them whether a
 * notification counts, which key it has, whether it may be shown and where it leads. The functions
 * keep no state beyond constant tables and patterns built on first use, so calls may come in any
 * order. Most payload checks go through payloadString, which gives text and numbers one string
 * form. Opening yields a target that the caller has to carry out.
 */
#include "feature/notifications/notification_rules.h"

#include "feature/chat/model/chat_model_keys.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

// isValidNotificationPayload and canPresentNotificationType spell the types out again and refuse
// one they do not name, so a new type needs a branch in each as well as an entry here.
const QStringList &notificationTypes()
{
    static const QStringList types{u"assistant_completed"_s, u"scheduled_result"_s, u"action_required"_s,
                                   u"product_update"_s, u"promotion"_s};
    return types;
}

// A campaign route missing from this list is not refused: resolveNotificationCampaignRoute sends
// it to "/ChatPage".
const QStringList &campaignRoutes()
{
    static const QStringList routes{
        u"/ChatPage"_s,       u"/notification-settings"_s, u"/scheduled-tasks"_s, u"/services"_s,
        u"/files"_s,          u"/integrations"_s,          u"/runtime"_s,         u"/devices-sessions"_s,
        u"/contact-support"_s};
    return routes;
}

QJsonObject unwrapReply(const QJsonValue &reply)
{
    if (!reply.isObject())
        return {};
    QJsonObject map = reply.toObject();
    // Nested wrappers are peeled one by one: {"data":{"data":{"items":[]}}} ends as {"items":[]}.
    // A "data" that is an array or a string stops the loop and stays in the result.
    while (map.value(u"data"_s).isObject())
        map = map.value(u"data"_s).toObject();
    return map;
}

NotificationStatePage readStatePage(const QJsonValue &reply)
{
    const QJsonObject body = unwrapReply(reply);
    NotificationStatePage page;
    const QJsonValue items = body.value(u"items"_s);
    if (items.isArray()) {
        for (const QJsonValue item : items.toArray())
            if (item.isObject())
                page.items.append(item.toObject().toVariantMap());
    }
    // A cursor that is missing, null, an array or an object leaves nextCursor unset, which differs
    // from a cursor that is an empty string.
    const QJsonValue next = body.value(u"nextCursor"_s);
    if (next.isString())
        page.nextCursor = next.toString();
    else if (next.isDouble())
        page.nextCursor = QString::number(next.toDouble(), 'g', 17);
    else if (next.isBool())
        page.nextCursor = next.toBool() ? u"true"_s : u"false"_s;
    return page;
}

QString payloadString(const QVariantMap &payload, const QString &key)
{
    const QVariant v = payload.value(key);
    if (!v.isValid() || v.isNull())
        return {};
    // Whole doubles come out without a fraction, so a schemaVersion of 1.0 reads as "1" and passes
    // the comparison in isValidNotificationPayload.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

namespace {
QString trimmed(const QVariantMap &payload, const QString &key)
{
    return payloadString(payload, key).trimmed();
}
// A blank string counts as present here, whereas trimmed() reduces it to nothing.
bool present(const QVariantMap &payload, const QString &key)
{
    const QVariant v = payload.value(key);
    return v.isValid() && !v.isNull();
}
} // namespace

bool isValidNotificationPayload(const QVariantMap &payload)
{
    // The version is compared untrimmed, so "1" and the number 1 both match but " 1" does not.
    const QString schema = payloadString(payload, u"schemaVersion"_s);
    if (schema != u"1"_s && schema != u"2"_s)
        return false;
    if (trimmed(payload, u"recipientUserId"_s).isEmpty())
        return false;
    // Only version 2 must carry an eventKey; a version 1 payload is accepted without one.
    if (schema == u"2"_s && trimmed(payload, u"eventKey"_s).isEmpty())
        return false;
    const QString type = payloadString(payload, u"type"_s);
    auto has = [&](const QString &key) { return !trimmed(payload, key).isEmpty(); };
    if (type == u"assistant_completed"_s)
        return has(u"conversationId"_s) && has(u"messageId"_s);
    if (type == u"scheduled_result"_s)
        return has(u"taskId"_s) && has(u"runId"_s);
    if (type == u"action_required"_s) {
        if (!has(u"conversationId"_s))
            return false;
        // Besides the conversation, one identity is enough: a request, an event, or a task
        // together with its run. A runId without a taskId fails.
        return has(u"requestId"_s) || has(u"eventId"_s) || (has(u"taskId"_s) && has(u"runId"_s));
    }
    if (type == u"product_update"_s || type == u"promotion"_s)
        return has(u"campaignId"_s);
    return false;
}

// Does not validate: an assistant payload without a messageId still gives "assistant:". Call
// isValidNotificationPayload first where the key has to identify something.
QString semanticKey(const QVariantMap &payload)
{
    const QString type = payloadString(payload, u"type"_s);
    if (type == u"assistant_completed"_s)
        return u"assistant:"_s + payloadString(payload, u"messageId"_s);
    if (type == u"scheduled_result"_s)
        return u"scheduled:"_s + payloadString(payload, u"runId"_s);
    if (type == u"action_required"_s) {
        // The first key present wins, in this order, so a payload with eventId "e1" and runId "r1"
        // gives "action:e1". Reordering the list would change the keys of payloads that carry
        // several ids.
        for (const QString &key : {u"requestId"_s, u"eventId"_s, u"runId"_s})
            if (present(payload, key))
                return u"action:"_s + payloadString(payload, key);
        return u"action:"_s;
    }
    // Reached by every type not handled above, not just the two campaign types. Without a
    // campaignId the key is empty.
    if (!present(payload, u"campaignId"_s))
        return {};
    return u"campaign:"_s + payloadString(payload, u"campaignId"_s);
}

bool canPresentNotificationType(const NotificationAccessState &access, const QString &type)
{
    if (!access.deliveryEnabled)
        return false;
    // An authorization that is not known does not block; only a known value other than authorized
    // or provisional does.
    if (access.authorization && *access.authorization != NotificationAuthorization::authorized &&
        *access.authorization != NotificationAuthorization::provisional)
        return false;
    const auto &p = access.preferences;
    if (type == u"assistant_completed"_s)
        return !p || p->assistantResponses;
    if (type == u"scheduled_result"_s || type == u"action_required"_s)
        return !p || p->schedulesAndActions;
    if (type == u"product_update"_s)
        return !p || p->productUpdates;
    // Promotions need loaded preferences that switch them on. The other types are allowed while
    // preferences are absent, in line with the defaults of OsvaraNotificationPreferences.
    if (type == u"promotion"_s)
        return p && p->promotions;
    return false;
}

bool suppressForegroundForVisibleDestination(bool viewing, const QString &type)
{
    return viewing && notificationTypes().contains(type);
}

QString sanitizeRealtimePreview(const QString &value)
{
    static const QString fallback = u"Your response is ready."_s;
    static const QRegularExpression image(u"!\\[[^\\]]*]\\([^)]*\\)"_s);
    static const QRegularExpression address(u"https?://\\S*"_s, QRegularExpression::CaseInsensitiveOption);
    // The hyphen stands last in the class, so it means itself and not a range.
    static const QRegularExpression marks(u"[`*_>#-]+"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    QString text = value.trimmed();
    if (text.isEmpty())
        return fallback;
    text.remove(image);
    text.remove(address);
    // Marks become spaces so that the words around them stay apart, and the next step collapses
    // the runs: "**Done** - see_this" ends as "Done see this". Addresses are already gone, since a
    // "_" or "-" inside one would split it and leave its tail in the text.
    text.replace(marks, u" "_s);
    text.replace(blanks, u" "_s);
    text = text.trimmed();
    // Text made only of images, addresses or marks ends up empty here and gets the same fallback
    // as empty input.
    if (text.isEmpty())
        return fallback;
    if (text.size() <= 180)
        return text;
    // A text of 180 stays whole, while one of 181 is cut to 177 plus the ellipsis, 178 at most.
    // Trailing space is dropped so that the ellipsis touches the last word.
    QString cut = text.left(177);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QChar(0x2026);
}

QJsonObject mapPayload(const QJsonValue &event)
{
    if (!event.isObject())
        return {};
    QJsonObject map = event.toObject();
    // The depth limit bounds the work on deeply nested input; after 64 steps the object reached is
    // returned.
    for (int depth = 0; depth < 64; ++depth) {
        const QJsonValue payload = map.value(u"payload"_s);
        // "data" is consulted only when "payload" is missing or null. A "payload" holding text or
        // a number ends the descent even if "data" is an object.
        const QJsonValue next = payload.isNull() || payload.isUndefined() ? map.value(u"data"_s) : payload;
        if (!next.isObject())
            break;
        map = next.toObject();
    }
    return map;
}

bool isEligibleAssistantTimelinePayload(const QJsonObject &payload)
{
    // The comparison is exact, and a missing or non-string field reads as an empty string.
    auto is = [&](const QString &key, const QString &value) {
        return payload.value(key).toString() == value;
    };
    return is(u"role"_s, u"assistant"_s) && is(u"agentType"_s, u"assistant_text"_s) &&
           is(u"phase"_s, u"final_answer"_s) && is(u"durability"_s, chat::keys::durabilityTranscript) &&
           is(u"rowKind"_s, chat::keys::rowKindTranscriptAssistant) && is(u"channelType"_s, u"websocket"_s);
}

std::optional<QString> resolveNotificationCampaignRoute(const QString &route)
{
    const QString r = route.trimmed();
    // No value for a blank route lets resolveNotificationOpen go on to the request's URL, while an
    // unknown name such as "/billing" becomes "/ChatPage".
    if (r.isEmpty())
        return std::nullopt;
    return campaignRoutes().contains(r) ? r : u"/ChatPage"_s;
}

// The first matching branch decides, so their order matters. A branch that lacks its id returns
// the untouched target, whose kind is nothing, and does not fall back to the URL.
NotificationOpenTarget resolveNotificationOpen(const NotificationOpenRequest &request,
                                               const std::optional<QString> &currentRouteName,
                                               const QStringList &allowedWebHosts)
{
    using Kind = NotificationOpenTarget::Kind;
    NotificationOpenTarget target;
    const QString &route = request.route;
    const QString &type = request.type;
    const bool campaign = type == u"product_update"_s || type == u"promotion"_s;
    if (route == u"/ChatPage"_s) {
        const QString conversation = request.conversationId.trimmed();
        if (conversation.isEmpty())
            return target;
        QVariantMap args{{u"conversationId"_s, conversation}};
        const QString taskId = request.taskId.trimmed();
        const QString runId = request.runId.trimmed();
        // The reply context needs the blocker kind and both ids; otherwise the conversation opens
        // without it.
        if (request.blockerKind == u"input_required"_s && !taskId.isEmpty() && !runId.isEmpty())
            args.insert(u"replyContext"_s, QVariantMap{{u"taskId"_s, taskId},
                                                       {u"runId"_s, runId},
                                                       {u"taskName"_s, u"Scheduled task"_s},
                                                       {u"blockerKind"_s, u"input_required"_s}});
        target.kind = Kind::intent;
        target.intent.destination = core::ShellDestination::Work;
        target.intent.chatArgs = args;
        return target;
    }
    if (route == u"/scheduled-task-details"_s) {
        const QString taskId = request.taskId.trimmed();
        if (taskId.isEmpty())
            return target;
        target.kind = Kind::intent;
        target.intent.destination = core::ShellDestination::Scheduled;
        target.intent.scheduledTaskId = taskId;
        if (!request.runId.trimmed().isEmpty())
            target.intent.scheduledRunId = request.runId.trimmed();
        return target;
    }
    if (route == u"/scheduled-tasks"_s) {
        target.kind = Kind::intent;
        target.intent.destination = core::ShellDestination::Scheduled;
        return target;
    }
    // Has to precede the general campaign branch: "/services" is in campaignRoutes too and would
    // be pushed as a page instead of selecting a shell destination.
    if (campaign && route == u"/services"_s) {
        target.kind = Kind::intent;
        target.intent.destination = core::ShellDestination::Discover;
        return target;
    }
    if (campaign) {
        if (const auto resolved = resolveNotificationCampaignRoute(route)) {
            // With no current route name the comparison is unequal, so the page is pushed. When
            // the names match, the target stays nothing and the URL is not tried.
            if (resolved != currentRouteName) {
                target.kind = Kind::pushRoute;
                target.routeName = *resolved;
            }
            return target;
        }
    }
    const QUrl url(request.url, QUrl::StrictMode);
    // QUrl lowercases scheme and host, so the allowed hosts must be lowercase as well, as
    // allowedWebHostsFor makes them. Hosts are compared whole: "a.example.org" does not match
    // "example.org".
    if (url.isValid() && url.scheme() == u"https"_s && allowedWebHosts.contains(url.host())) {
        target.kind = Kind::openUrl;
        target.url = url;
    }
    return target;
}

QStringList allowedWebHostsFor(const QString &webHost)
{
    QString bare = webHost.trimmed().toLower();
    if (bare.startsWith(u"www."_s))
        bare = bare.mid(4);
    if (bare.isEmpty())
        return {};
    return {bare, u"www."_s + bare};
}

bool alreadyViewing(const QVariantMap &payload, const std::optional<QString> &routeName,
                    const QVariant &routeArguments, const std::function<bool(const QString &)> &isViewing)
{
    const bool hasRoute = present(payload, u"route"_s);
    const QString route = payloadString(payload, u"route"_s);
    if (hasRoute && route == u"/ChatPage"_s)
        return isViewing && isViewing(payloadString(payload, u"conversationId"_s));
    // A payload without a route matches only a top route that has no name either.
    const bool same = hasRoute ? routeName == route : !routeName.has_value();
    if (!same)
        return false;
    if (route == u"/scheduled-task-details"_s) {
        // The route's arguments may be a map holding taskId or the bare id itself; both forms are
        // reduced to one string.
        const QString current = routeArguments.typeId() == QMetaType::QVariantMap
                                    ? routeArguments.toMap().value(u"taskId"_s).toString()
                                    : routeArguments.toString();
        return payloadString(payload, u"taskId"_s) == current;
    }
    return true;
}

} // namespace osvara::notifications
