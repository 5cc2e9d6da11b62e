#pragma once
// InteractiveRequestData: the assistant's request for structured input, carried in message
// metadata under "interactiveRequest".
#include "core/json/json_value.h"
#include "feature/chat/model/interactive_form_data.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct InteractiveRequestData {
    qint64 version = 0;
    QString requestId{};
    QString catalogId{};
    QString status{}; // lower-cased: "pending", "declined", "superseded", ...
    InteractiveFormData form{};
    QList<core::JsonObject> a2uiMessages{};
    QString fallbackText{};
    std::optional<core::JsonObject> response{}; // the recorded answer; its "values" are keyed by field id

    // The one component catalog the client renders.
    static QString supportedCatalogId();

    // Lenient; never fails.
    static InteractiveRequestData fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    // Version 1, the supported catalog, a request id and exactly three component messages.
    bool isSupported() const;

    bool operator==(const InteractiveRequestData &) const = default;
};

} // namespace osvara::chat
