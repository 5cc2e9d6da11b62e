#pragma once
// ChatUploadConstraintsDto: the server's limits for attachments.
#include "core/json/json_value.h"

#include <QStringList>

namespace osvara::chat {

struct ChatUploadConstraintsDto {
    static constexpr qint64 defaultMaxFiles = 4;
    static constexpr qint64 defaultMaxFileBytes = 250LL * 1024 * 1024;

    qint64 maxFiles = defaultMaxFiles;         // most files in one upload call
    qint64 maxFileBytes = defaultMaxFileBytes; // largest file
    QStringList allowedExtensions{};           // lower-case, without the dot

    // Fails only when "allowedExtensions" is present and not a list.
    static core::ParseResult<ChatUploadConstraintsDto> fromJson(const core::JsonObject &json);

    bool operator==(const ChatUploadConstraintsDto &) const = default;
};

} // namespace osvara::chat
