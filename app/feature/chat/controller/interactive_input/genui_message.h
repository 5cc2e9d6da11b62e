#pragma once
// GenUiMessage: one message of the generative-UI protocol, of the three kinds a surface needs:
//   {"surfaceUpdate": {"surfaceId": "...", "components": [{"id": "...", "component": {"<Type>": {...}}}]}}
//   {"dataModelUpdate": {"surfaceId": "...", "path": "/values", "contents": <any JSON value>}}
//   {"beginRendering": {"surfaceId": "...", "root": "<component id>", "catalogId": "..."}}
// A component's "children" property, when it is a list of texts, names its child components.
#include "core/json/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::chat {

struct GenUiComponent {
    QString id;
    QString type;
    core::JsonObject properties;
    QStringList children;
    bool operator==(const GenUiComponent &) const = default;
};

struct GenUiMessage {
    enum class Kind { surfaceUpdate, dataModelUpdate, beginRendering };
    Kind kind = Kind::surfaceUpdate;
    QString surfaceId;
    QList<GenUiComponent> components;   // surfaceUpdate
    QString path = QStringLiteral("/"); // dataModelUpdate
    core::JsonValue contents;           // dataModelUpdate
    QString root;                       // beginRendering
    std::optional<QString> catalogId;   // beginRendering

    // Strict: a map with exactly one known kind and its required keys; anything else fails.
    static core::ParseResult<GenUiMessage> parse(const core::JsonObject &json);
};

} // namespace osvara::chat
