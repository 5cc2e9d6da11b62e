#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace rillmark::samples {

// One block that grows for the whole text: a table (rows of text, numbers, emphasis, code and links),
// a list (items with emphasis, code and a nested point every fifth), a C++ code block, or a quote (one
// paragraph of quoted lines).
enum class LongBlockKind { table, list, code, quote };

// Where the text stops: at its size exactly, mid-line as a stream stops anywhere; or on the last whole
// line within its size, a code block closed after it, as a finished answer ends.
enum class LongBlockEnd { atSize, wholeLine };

class LongBlockText {
public:
    static constexpr std::array<LongBlockKind, 4> kinds = {LongBlockKind::table, LongBlockKind::list,
                                                           LongBlockKind::code, LongBlockKind::quote};

    // The block's text of `size` UTF-16 units (with a whole-line end, at most that before the code
    // block's closing fence).
    static QString make(LongBlockKind kind, qsizetype size, LongBlockEnd end = LongBlockEnd::atSize);
    // "table", "list", "code" or "quote".
    static const char *name(LongBlockKind kind);
    static std::optional<LongBlockKind> named(QStringView name);
};

} // namespace rillmark::samples
