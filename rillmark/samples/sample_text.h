#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace rillmark::samples {

// A long sample text. One block that grows for the whole text: a table (rows of text, numbers,
// emphasis, code and links), a list (items with emphasis, code and a nested point every fifth), a C++
// code block, or a quote (one paragraph of quoted lines). Or text built against the incremental path:
// random emphasis markers and backticks over short lines, fence lines of many lengths, a table of many
// pipes with an escaped one now and then.
enum class SampleKind { table, list, code, quote, emphasis, fences, pipes };

// Where the text stops: at its size exactly, mid-line as a stream stops anywhere; or on the last whole
// line within its size, a code block closed after it, as a finished answer ends.
enum class SampleEnd { atSize, wholeLine };

class SampleText {
public:
    static constexpr std::array<SampleKind, 7> kinds = {
        SampleKind::table,    SampleKind::list,   SampleKind::code, SampleKind::quote,
        SampleKind::emphasis, SampleKind::fences, SampleKind::pipes};

    // The text of `size` UTF-16 units (with a whole-line end, at most that before a code block's
    // closing fence), the same on every call: the random choices come from a fixed seed.
    static QString make(SampleKind kind, qsizetype size, SampleEnd end = SampleEnd::atSize);
    // One block growing for the whole text (table, list, code, quote).
    static bool isBlock(SampleKind kind) { return kind < SampleKind::emphasis; }
    // "table", "list", "code", "quote", "emphasis", "fences" or "pipes".
    static const char *name(SampleKind kind);
    static std::optional<SampleKind> named(QStringView name);
};

} // namespace rillmark::samples
