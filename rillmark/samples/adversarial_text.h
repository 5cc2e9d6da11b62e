#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace rillmark::samples {

// Text built against the incremental path: random emphasis markers and backticks over short lines,
// fence lines of many lengths, a table of many pipes with escaped ones now and then.
enum class AdversarialKind { emphasis, fences, pipes };

class AdversarialText {
public:
    static constexpr std::array<AdversarialKind, 3> kinds = {AdversarialKind::emphasis,
                                                             AdversarialKind::fences, AdversarialKind::pipes};

    // The text of `size` UTF-16 units, the same for every call: its random choices come from a fixed
    // seed.
    static QString make(AdversarialKind kind, qsizetype size);
    // "emphasis", "fences" or "pipes".
    static const char *name(AdversarialKind kind);
    static std::optional<AdversarialKind> named(QStringView name);
};

} // namespace rillmark::samples
