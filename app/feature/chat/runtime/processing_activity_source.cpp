/*
 * Maps each source to a fixed text that carries the type name as a prefix, independent of the
 * order of the enumerators.
 */
#include "feature/chat/runtime/processing_activity_source.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString processingActivitySourceText(ProcessingActivitySource source)
{
    switch (source) {
    case ProcessingActivitySource::runtime:
        return u"ProcessingActivitySource.runtime"_s;
    case ProcessingActivitySource::compaction:
        return u"ProcessingActivitySource.compaction"_s;
    case ProcessingActivitySource::tool:
        return u"ProcessingActivitySource.tool"_s;
    case ProcessingActivitySource::fallback:
        return u"ProcessingActivitySource.fallback"_s;
    }
    // Reached only by a value outside the enumerators, which gives an empty text.
    return {};
}

} // namespace osvara::chat
