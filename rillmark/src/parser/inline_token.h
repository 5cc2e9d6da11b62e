#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <variant>

// Inline tokens: the flat output of the inline tokenizer for one block's raw text. Delimiters are not
// paired here; the renderer decides what each one means.
namespace rillmark {

struct InlineTextToken {
    QString text;
    bool operator==(const InlineTextToken &) const = default;
};

struct StrongDelimToken {
    bool operator==(const StrongDelimToken &) const = default;
};

struct EmphasisDelimToken {
    QString delimChar; // the token's `char`: "*" or "_"
    bool operator==(const EmphasisDelimToken &) const = default;
};

struct StrikeDelimToken {
    bool operator==(const StrikeDelimToken &) const = default;
};

struct CodeSpanToken {
    QString code;
    bool operator==(const CodeSpanToken &) const = default;
};

struct LinkToken {
    QString text;
    QString url;
    std::optional<QString> title;
    bool isImage = false;
    bool operator==(const LinkToken &) const = default;
};

struct AutolinkToken {
    QString url;
    bool operator==(const AutolinkToken &) const = default;
};

struct HardBreakToken {
    bool operator==(const HardBreakToken &) const = default;
};

using InlineToken = std::variant<InlineTextToken, StrongDelimToken, EmphasisDelimToken, StrikeDelimToken,
                                 CodeSpanToken, LinkToken, AutolinkToken, HardBreakToken>;
using InlineTokens = QList<InlineToken>;

// InlineTextToken("a"), LinkToken(text: "a", url: "b", title: null, isImage: false)
QString toDebugString(const InlineToken &token);

} // namespace rillmark
