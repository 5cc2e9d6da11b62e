/*
 * Parses a page of conversation history: the shared list reader walks the envelope, the lambda
 * reads each row strictly, and the page or its error is returned.
 */
#include "feature/chat/model/messages_response.h"

#include "feature/chat/model/message_record_reader.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

core::ParseResult<MessagesResponse> MessagesResponse::fromJson(const core::JsonObject &json)
{
    auto page = read(json, u"row"_s, [](const core::JsonObject &row) {
        return MessageRecordReader::read(row, RecordStrictness::strict);
    });
    if (!page)
        return core::unexpected(page.error());
    return MessagesResponse{std::move(page).value()};
}

} // namespace osvara::chat
