#pragma once
// PendingRequestScan: the active interactive request (activeInteractiveRequest) of each next list of
// rows, reading only the rows that changed since the list before. Lists that share their rows
// (SharedRows) differ at the end when a row arrives or the last turn changes; the rows before the
// first changed one are the same rows, already read. Not thread-safe.
#include "feature/chat/model/interactive_request_data.h"
#include "feature/chat/runtime/shared_rows.h"

#include <optional>

namespace osvara::chat {

class PendingRequestScan {
public:
    // Equals activeInteractiveRequest(rows).
    std::optional<InteractiveRequestData> update(const SharedRows &rows);

private:
    SharedRows _rows;
    qsizetype _pendingAt = -1; // the place of the last pending request in _rows; -1: none
};

} // namespace osvara::chat
