#pragma once
// InteractiveFormData: the questions of an interactive request.
#include "core/json/json_value.h"
#include "feature/chat/model/interactive_field_data.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct InteractiveFormData {
    QString title{};
    std::optional<QString> body{}; // explanation under the title
    QList<InteractiveFieldData> fields{};
    QString submitLabel = defaultSubmitLabel();
    bool allowDecline = true;

    static QString defaultSubmitLabel();

    // Lenient; never fails. Declining is allowed unless "allowDecline" is the boolean false.
    static InteractiveFormData fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    bool operator==(const InteractiveFormData &) const = default;
};

} // namespace osvara::chat
