#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace rillmark::samples {

// Text that models do write and that a line-by-line stream finds hard: comparisons and tag-like
// runs whose "<" nothing closes, one long line without a break (a minified blob, base64, a URL list),
// long backtick runs and code spans left open, long emphasis runs, lists and quotes nested deep, table
// rows of many cells, many link and image brackets, long fence lines.
enum class HostileKind {
    angles,
    longLine,
    backticks,
    emphasisRuns,
    nesting,
    tableRows,
    brackets,
    fenceLines
};

class HostileText {
public:
    static constexpr std::array<HostileKind, 8> kinds = {
        HostileKind::angles,  HostileKind::longLine,  HostileKind::backticks, HostileKind::emphasisRuns,
        HostileKind::nesting, HostileKind::tableRows, HostileKind::brackets,  HostileKind::fenceLines};

    // `size` UTF-16 units of the kind, cut mid-line as a stream stops; the same for the same seed.
    static QString make(HostileKind kind, qsizetype size, quint32 seed = 20261217);
    // "angles", "long_line", "backticks", "emphasis_runs", "nesting", "table_rows", "brackets",
    // "fence_lines".
    static const char *name(HostileKind kind);
    static std::optional<HostileKind> named(QStringView name);
};

} // namespace rillmark::samples
