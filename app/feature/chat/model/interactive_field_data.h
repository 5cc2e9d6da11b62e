#pragma once
// InteractiveFieldData: one question of an interactive request's form.
#include "core/json/json_value.h"
#include "feature/chat/model/interactive_choice_data.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::chat {

struct InteractiveFieldData {
    QString id{};    // key of the answer in the reply
    QString label{}; // the question
    // "short_text", "long_text", "number", "single_choice", "multi_choice", "date", "boolean",
    // "attachment", or any other kind, kept unchanged.
    QString type{};
    bool required = false;
    std::optional<QString> helpText{};
    std::optional<QString> placeholder{};
    QList<InteractiveChoiceData> options{};
    std::optional<QString> defaultValue{};
    std::optional<core::JsonValue> min{}; // a JSON number, integer or real as it came
    std::optional<core::JsonValue> max{};
    QStringList accept{};
    std::optional<QString> capture{};
    qint64 minFiles = 0;
    qint64 maxFiles = 1;

    // Lenient; never fails.
    static InteractiveFieldData fromJson(const core::JsonObject &json);
    // "minFiles" and "maxFiles" only for an "attachment" field.
    core::JsonObject toJson() const;

    bool operator==(const InteractiveFieldData &) const = default;
};

} // namespace osvara::chat
