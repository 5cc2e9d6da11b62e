/*
 * Reads the display details of tool calls and approval requests out of timeline events. Most
 * lookups try the payload first and the raw payload second, key by key, so a key in the payload
 * beats the same key in the raw payload. For a tool call, toolActivity prefers the wording and
 * icon the event supplies and otherwise derives both from the tool's name, which groupOf sorts
 * into a coarse group. The approval methods work through ordered lists of keys in the same way. No
 * state is kept between calls.
 */
#include "feature/chat/runtime/chat_timeline_activity_mapper.h"

#include "core/json/json_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

enum class ToolGroup { read, list, search, edit, command, web, other };

// Matches fragments of the name, and the first hit wins, so the order of the tests decides names
// that fit several groups: "web_search" contains "search" and becomes search before the web test
// is reached. The comparison is case-sensitive, so the name must already be lower case.
ToolGroup groupOf(const QString &name)
{
    if (name.contains(u"read"_s) || name.contains(u"view"_s))
        return ToolGroup::read;
    // "ls" is compared whole because as a fragment it would also match names such as "tools".
    if (name.contains(u"list"_s) || name == u"ls"_s)
        return ToolGroup::list;
    if (name.contains(u"search"_s) || name.contains(u"grep"_s) || name.contains(u"find"_s))
        return ToolGroup::search;
    if (name.contains(u"write"_s) || name.contains(u"edit"_s))
        return ToolGroup::edit;
    if (name.contains(u"exec"_s) || name.contains(u"command"_s))
        return ToolGroup::command;
    if (name.contains(u"web"_s))
        return ToolGroup::web;
    return ToolGroup::other;
}

// Returns the map under the key from p, else from r, else an empty one. A value of another type in
// p counts as missing, but an empty map there still wins over r.
core::JsonObject mapOf(const core::JsonObject &p, const core::JsonObject &r, const QString &key)
{
    if (p.value(key).isMap())
        return p.value(key).toMap();
    if (r.value(key).isMap())
        return r.value(key).toMap();
    return {};
}

} // namespace

// Accepts exact lower-case names only. An unknown or empty name gives nullopt, not a default icon,
// so that toolActivity can tell it apart and fall back to the tool's name.
std::optional<ActivityIcon> ChatTimelineActivityMapper::iconForActivity(const QString &name)
{
    if (name == u"build"_s)
        return ActivityIcon::hammer;
    if (name == u"check"_s)
        return ActivityIcon::checkCircle;
    if (name == u"test"_s)
        return ActivityIcon::command;
    if (name == u"search"_s)
        return ActivityIcon::magnifier;
    if (name == u"folder"_s)
        return ActivityIcon::folder;
    if (name == u"document"_s)
        return ActivityIcon::document;
    if (name == u"publish"_s)
        return ActivityIcon::uploadCircle;
    if (name == u"send"_s)
        return ActivityIcon::paperPlane;
    if (name == u"command"_s)
        return ActivityIcon::command;
    return std::nullopt;
}

ActivityIcon ChatTimelineActivityMapper::iconForToolName(const QString &lowerName)
{
    switch (groupOf(lowerName)) {
    case ToolGroup::read:
        return ActivityIcon::document;
    case ToolGroup::list:
        return ActivityIcon::folder;
    case ToolGroup::search:
        return ActivityIcon::magnifier;
    case ToolGroup::edit:
        return ActivityIcon::pencil;
    case ToolGroup::command:
        return ActivityIcon::command;
    case ToolGroup::web:
        return ActivityIcon::globe;
    case ToolGroup::other:
        return ActivityIcon::stars;
    }
    // The switch has no default, which lets a compiler warn when a new group lacks a case; this
    // return covers a value outside the enumerators.
    return ActivityIcon::stars;
}

QString ChatTimelineActivityMapper::leaf(const QString &path)
{
    QString normalized = path;
    normalized.replace(u'\\', u'/');
    return normalized.split(u'/').last();
}

// Builds the label from the tool's group and, for read and search, from its arguments. A completed
// read with the path "/src/main.cpp" gives "Reading main.cpp done."; without a usable path it
// gives "Reading files done."
QString ChatTimelineActivityMapper::fallbackLabelForTool(const QString &lowerName, const QString &eventType,
                                                         const core::JsonObject &args)
{
    // Only these three types select the finished wording; any other type gets the form for a
    // running step.
    const bool done = eventType == u"tool.execution.completed"_s || eventType == u"tool.user.notify"_s ||
                      eventType == u"tool.user.scheduled_result"_s;
    const QString suffix = done ? u" done."_s : u"..."_s;
    switch (groupOf(lowerName)) {
    case ToolGroup::read: {
        const QString path = core::json::textOrEmpty(args.value(u"path"_s)).trimmed();
        if (path.isEmpty())
            return u"Reading files"_s + suffix;
        return u"Reading "_s + leaf(path) + suffix;
    }
    case ToolGroup::list:
        return u"Listing files"_s + suffix;
    case ToolGroup::search: {
        auto query = core::json::textForm(args.value(u"query"_s));
        // The pattern is consulted only when the query has no text form at all. A query that trims
        // to nothing leads to the general label instead.
        if (!query)
            query = core::json::textForm(args.value(u"pattern"_s));
        const QString text = query.value_or(QString()).trimmed();
        if (text.isEmpty())
            return u"Searching files"_s + suffix;
        return u"Searching \""_s + text + u'"' + suffix;
    }
    case ToolGroup::edit:
        return u"Editing files"_s + suffix;
    case ToolGroup::command:
        return done ? u"Command completed."_s : u"Running command..."_s;
    case ToolGroup::web:
        return done ? u"Web lookup completed."_s : u"Looking up web results..."_s;
    case ToolGroup::other:
        return done ? u"Step completed."_s : u"Working..."_s;
    }
    return u"Working..."_s;
}

// Takes the label and the icon independently, so an event may supply one and have the other
// derived. For a payload holding only tool = {name: "Grep"}, the name becomes "grep", the icon the
// magnifier and the label "Searching files..." while the tool runs.
TimelineToolActivity ChatTimelineActivityMapper::toolActivity(const TimelineEventPayload &event)
{
    const core::JsonObject &p = event.payload;
    const core::JsonObject &r = event.rawPayload;
    const core::JsonObject activity = mapOf(p, r, u"activity"_s);
    QString label = core::json::firstNonEmpty(
        {p.value(u"userMessage"_s), r.value(u"userMessage"_s), p.value(u"message"_s), r.value(u"message"_s)});
    const core::JsonObject tool = mapOf(p, r, u"tool"_s);
    // The "tool" key may hold either a name or a map that contains one. Blanking maps and arrays
    // keeps a container from being taken for the name itself.
    const auto scalar = [](const core::JsonValue &v) {
        return v.isMap() || v.isArray() ? core::JsonValue() : v;
    };
    const QString name =
        core::json::firstNonEmpty({scalar(p.value(u"toolName"_s)), scalar(r.value(u"toolName"_s)),
                                   scalar(tool.value(u"name"_s)), scalar(p.value(u"tool"_s)),
                                   scalar(r.value(u"tool"_s))})
            .toLower();
    const auto activityIcon = iconForActivity(core::json::textOrEmpty(activity.value(u"icon"_s)).trimmed());
    const ActivityIcon icon = activityIcon ? *activityIcon : iconForToolName(name);
    if (label.isEmpty())
        label = fallbackLabelForTool(name, event.type, mapOf(p, r, u"args"_s));
    return {label, icon};
}

// Requests and resolutions both get their id here, so the key order must suit both, or a
// resolution would not find its pending entry. A more specific key in the raw payload beats a
// general one in the payload: a raw "approvalId" is taken before a payload "id". The event's own
// id is the last resort.
QString ChatTimelineActivityMapper::approvalIdFromEvent(const TimelineEventPayload &event)
{
    const core::JsonObject &p = event.payload;
    const core::JsonObject &r = event.rawPayload;
    return core::json::firstNonEmpty({p.value(u"approvalId"_s), r.value(u"approvalId"_s),
                                      p.value(u"requestId"_s), r.value(u"requestId"_s), p.value(u"id"_s),
                                      r.value(u"id"_s), p.value(u"toolCallId"_s), r.value(u"toolCallId"_s),
                                      core::JsonValue(event.id)});
}

// Looks from the text meant for the user down to the bare command, and composes a sentence around
// the tool's name only when none of those keys has text.
QString ChatTimelineActivityMapper::approvalSummaryFromEvent(const TimelineEventPayload &event)
{
    const core::JsonObject &p = event.payload;
    const core::JsonObject &r = event.rawPayload;
    QString summary = core::json::firstNonEmpty(
        {p.value(u"userMessage"_s), r.value(u"userMessage"_s), p.value(u"description"_s),
         r.value(u"description"_s), p.value(u"summary"_s), r.value(u"summary"_s), p.value(u"message"_s),
         r.value(u"message"_s), p.value(u"prompt"_s), r.value(u"prompt"_s), p.value(u"command"_s),
         r.value(u"command"_s)});
    if (!summary.isEmpty())
        return summary;
    const QString tool = core::json::firstNonEmpty(
        {p.value(u"toolName"_s), r.value(u"toolName"_s), p.value(u"tool"_s), r.value(u"tool"_s)});
    if (tool.isEmpty())
        return u"I need your approval to continue."_s;
    return u"I need your approval to use "_s + tool + u'.';
}

// Accepts milliseconds since the epoch as an integer or a double, or a date as text. The raw
// payload is read only if the payload's value is undefined or null.
std::optional<ChatDateTime>
ChatTimelineActivityMapper::approvalExpiresAtFromEvent(const TimelineEventPayload &event)
{
    core::JsonValue value = event.payload.value(u"expiresAt"_s);
    if (value.isUndefined() || value.isNull())
        value = event.rawPayload.value(u"expiresAt"_s);
    if (value.isInteger())
        return ChatDateTime::fromMillisecondsSinceEpoch(value.toInteger(), false);
    if (value.isDouble()) {
        // Drops the fraction, so 1500.9 becomes 1500. NaN, infinities and values beyond the date
        // range must be rejected before the cast, because converting a double that does not fit
        // into qint64 is undefined behaviour.
        const double ms = std::trunc(value.toDouble());
        if (!std::isfinite(ms) || std::abs(ms) > double(ChatDateTime::maxMillisecondsSinceEpoch))
            return std::nullopt;
        return ChatDateTime::fromMillisecondsSinceEpoch(qint64(ms), false);
    }
    const QString text = core::json::textOrEmpty(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return ChatDateTime::parse(text);
}

} // namespace osvara::chat
