/*
 * Turns one JSON map into a typed message, or into an error that says what is wrong. The single
 * key picks the kind, the surface id is read for every kind, and the rest of the body is then read
 * by kind. The first failure ends the parse, so a caller never gets a half-filled message. Only
 * the form is checked here, not whether component types, child ids or the root exist.
 */
#include "feature/chat/controller/interactive_input/genui_message.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Returns the text trimmed, so ids that differ only in outer spaces are the same id. A missing
// key, a value of another type and a blank text all give the same error.
core::ParseResult<QString> requiredText(const core::JsonObject &body, const QString &key, const QString &kind)
{
    const core::JsonValue v = body.value(key);
    if (!v.isString() || v.toString().trimmed().isEmpty())
        return core::formatError(kind + u" needs the text \""_s + key + u"\""_s);
    return v.toString().trimmed();
}

core::ParseResult<GenUiComponent> componentOf(const core::JsonValue &entry)
{
    if (!entry.isMap())
        return core::formatError(u"A component is not a map"_s);
    const core::JsonObject map = entry.toMap();
    auto id = requiredText(map, u"id"_s, u"A component"_s);
    if (!id)
        return core::unexpected(id.error());
    const core::JsonValue body = map.value(u"component"_s);
    // The single key is the type name and its value the properties, so an empty map or one with
    // two types is refused. This also guarantees that the first key below exists.
    if (!body.isMap() || body.toMap().size() != 1)
        return core::formatError(u"Component "_s + *id + u" needs one type in \"component\""_s);
    const core::JsonObject typed = body.toMap();
    const core::JsonValue typeKey = typed.keys().constFirst();
    const core::JsonValue props = typed.value(typeKey);
    // Map keys need not be texts in this value type, so the key is checked as well as the
    // properties.
    if (!typeKey.isString() || typeKey.toString().isEmpty() || !props.isMap())
        return core::formatError(u"Component "_s + *id + u" needs its properties as a map"_s);
    GenUiComponent c;
    c.id = *id;
    c.type = typeKey.toString();
    c.properties = props.toMap();
    // Children are optional: a value that is not a list is ignored, and list entries that are not
    // texts are skipped without an error. The properties still hold the original "children" value
    // for the schema check.
    if (const core::JsonValue children = c.properties.value(u"children"_s); children.isArray()) {
        for (const core::JsonValue child : children.toArray())
            if (child.isString())
                c.children.append(child.toString());
    }
    return c;
}

} // namespace

core::ParseResult<GenUiMessage> GenUiMessage::parse(const core::JsonObject &json)
{
    // The order must match the Kind enum, because the index found here is cast to Kind below.
    // "dataModelUpdate" is at index 1 and becomes Kind::dataModelUpdate.
    static const QStringList kinds{u"surfaceUpdate"_s, u"dataModelUpdate"_s, u"beginRendering"_s};
    // The size is tested first, since taking the first key of an empty map is not allowed.
    if (json.size() != 1 || !json.keys().constFirst().isString())
        return core::formatError(u"A generative-UI message holds exactly one kind"_s);
    const QString kindName = json.keys().constFirst().toString();
    const qsizetype kindIndex = kinds.indexOf(kindName);
    if (kindIndex < 0)
        return core::formatError(u"Unknown generative-UI message "_s + kindName);
    const core::JsonValue bodyValue = json.value(kindName);
    if (!bodyValue.isMap())
        return core::formatError(kindName + u" is not a map"_s);
    const core::JsonObject body = bodyValue.toMap();
    GenUiMessage m;
    m.kind = Kind(kindIndex);
    auto surfaceId = requiredText(body, u"surfaceId"_s, kindName);
    if (!surfaceId)
        return core::unexpected(surfaceId.error());
    m.surfaceId = *surfaceId;
    switch (m.kind) {
    case Kind::surfaceUpdate: {
        const core::JsonValue list = body.value(u"components"_s);
        if (!list.isArray())
            return core::formatError(u"surfaceUpdate needs the list \"components\""_s);
        for (const core::JsonValue entry : list.toArray()) {
            auto component = componentOf(entry);
            // One bad component fails the whole message, including the components read before it.
            if (!component)
                return core::unexpected(component.error());
            m.components.append(*component);
        }
        break;
    }
    case Kind::dataModelUpdate: {
        const core::JsonValue path = body.value(u"path"_s);
        // An absent or null path keeps the default "/", so the contents replace the whole tree. An
        // empty text does not count as absent and fails the check for a leading "/".
        if (path.isString())
            m.path = path.toString();
        else if (!path.isUndefined() && !path.isNull())
            return core::formatError(u"dataModelUpdate has a path that is not a text"_s);
        if (!m.path.startsWith(u'/'))
            return core::formatError(u"dataModelUpdate needs a path that begins with \"/\""_s);
        // Tests for the key and not its value, so an explicit null is accepted and written as
        // null.
        if (!body.contains(u"contents"_s))
            return core::formatError(u"dataModelUpdate needs \"contents\""_s);
        m.contents = body.value(u"contents"_s);
        break;
    }
    case Kind::beginRendering: {
        auto root = requiredText(body, u"root"_s, kindName);
        if (!root)
            return core::unexpected(root.error());
        m.root = *root;
        const core::JsonValue catalog = body.value(u"catalogId"_s);
        // A blank catalogId is kept as an empty text, which is not the same as naming no catalog.
        if (catalog.isString())
            m.catalogId = catalog.toString().trimmed();
        else if (!catalog.isUndefined() && !catalog.isNull())
            return core::formatError(u"beginRendering has a catalogId that is not a text"_s);
        break;
    }
    }
    return m;
}

} // namespace osvara::chat
