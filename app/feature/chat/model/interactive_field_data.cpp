/*
 * Converts one form question between JSON and its struct. Reading takes what fits: list elements
 * of the wrong kind are dropped, missing texts become empty or none, and file limits fall back to
 * defaults. Writing leaves out unset optionals and empty lists, so the output can have fewer keys
 * than the input had.
 */
#include "feature/chat/model/interactive_field_data.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
// Keeps the JSON value itself instead of converting it, so an integer bound is written back as an
// integer and a real one as a real. A bound sent as text counts as none.
std::optional<core::JsonValue> numberOrNone(const core::JsonValue &v)
{
    if (v.isInteger() || v.isDouble())
        return v;
    return std::nullopt;
}
} // namespace

InteractiveFieldData InteractiveFieldData::fromJson(const core::JsonObject &json)
{
    InteractiveFieldData f;
    f.id = core::json::trimmedText(json.value(u"id"_s)).value_or(QString());
    f.label = core::json::trimmedText(json.value(u"label"_s)).value_or(QString());
    f.type = core::json::trimmedText(json.value(u"type"_s)).value_or(QString());
    // Must be read before "minFiles", whose default depends on it.
    f.required = json.value(u"required"_s).isTrue();
    f.helpText = core::json::optionalText(json.value(u"helpText"_s));
    f.placeholder = core::json::optionalText(json.value(u"placeholder"_s));
    if (const core::JsonValue options = json.value(u"options"_s); options.isArray()) {
        // Elements that are not objects are skipped; the others keep their order.
        for (const core::JsonValue e : options.toArray())
            if (e.isMap())
                f.options.append(InteractiveChoiceData::fromJson(e.toMap()));
    }
    f.defaultValue = core::json::optionalText(json.value(u"defaultValue"_s));
    f.min = numberOrNone(json.value(u"min"_s));
    f.max = numberOrNone(json.value(u"max"_s));
    if (const core::JsonValue accept = json.value(u"accept"_s); accept.isArray()) {
        // Every element's text form, unfiltered; a null element has none and reads as "null".
        for (const core::JsonValue e : accept.toArray())
            f.accept.append(core::json::textForm(e).value_or(u"null"_s));
    }
    f.capture = core::json::optionalText(json.value(u"capture"_s));
    const auto minFiles = core::json::parseIntegerText(core::json::textOrEmpty(json.value(u"minFiles"_s)));
    // A given integer wins, even 0 on a required field. Without one, a required field asks for 1
    // file and an optional one for 0.
    f.minFiles = minFiles.value_or(f.required ? 1 : 0);
    const auto maxFiles = core::json::parseIntegerText(core::json::textOrEmpty(json.value(u"maxFiles"_s)));
    f.maxFiles = maxFiles.value_or(1);
    return f;
}

core::JsonObject InteractiveFieldData::toJson() const
{
    core::JsonObject out;
    out.insert(u"id"_s, id);
    out.insert(u"label"_s, label);
    out.insert(u"type"_s, type);
    out.insert(u"required"_s, required);
    if (helpText)
        out.insert(u"helpText"_s, *helpText);
    if (placeholder)
        out.insert(u"placeholder"_s, *placeholder);
    if (!options.isEmpty()) {
        core::JsonArray arr;
        for (const InteractiveChoiceData &c : options)
            arr.append(c.toJson());
        out.insert(u"options"_s, arr);
    }
    if (defaultValue)
        out.insert(u"defaultValue"_s, *defaultValue);
    if (min)
        out.insert(u"min"_s, *min);
    if (max)
        out.insert(u"max"_s, *max);
    if (!accept.isEmpty()) {
        core::JsonArray arr;
        for (const QString &a : accept)
            arr.append(a);
        out.insert(u"accept"_s, arr);
    }
    if (capture)
        out.insert(u"capture"_s, *capture);
    // The limits are filled in for a field of any type, but other types lose them here, so reading
    // such output back yields the defaults again. The comparison is case-sensitive.
    if (type == u"attachment"_s) {
        out.insert(u"minFiles"_s, minFiles);
        out.insert(u"maxFiles"_s, maxFiles);
    }
    return out;
}

} // namespace osvara::chat
