#pragma once
// WhatsappContact: the WhatsApp contact of a message.
#include "core/json/json_value.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct WhatsappContact {
    std::optional<QString> phone{};
    std::optional<QString> name{};

    // Fails when "phone" or "name" is present and not a text.
    static core::ParseResult<WhatsappContact> fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    bool operator==(const WhatsappContact &) const = default;
};

} // namespace osvara::chat
