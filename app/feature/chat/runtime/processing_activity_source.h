#pragma once
// ProcessingActivitySource: who set a processing label. The shown label is the first one set in
// the order compaction, runtime, tool, fallback.
#include <QString>

namespace osvara::chat {

enum class ProcessingActivitySource { runtime, compaction, tool, fallback };

// "ProcessingActivitySource." and the value's name.
QString processingActivitySourceText(ProcessingActivitySource source);

} // namespace osvara::chat
