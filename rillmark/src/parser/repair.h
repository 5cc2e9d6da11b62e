#pragma once

#include <QString>
#include <QStringView>

// Repair of unfinished Markdown: completes, cuts or replaces the unfinished tail of a streamed text so
// that half-written syntax never shows raw. Pure functions; positions are UTF-16 indexes.
namespace rillmark {

// How an unfinished link is repaired; `protocol` keeps its text and points it at
// "rillmark:incomplete-link".
enum class RepairLinkMode { protocol };

struct RepairOptions {
    RepairLinkMode linkMode = RepairLinkMode::protocol;
};

inline constexpr auto kIncompleteLinkUrl = u"rillmark:incomplete-link";

QString repairMarkdown(QStringView text, const RepairOptions &options = {});

// Whether `position` lies inside a fenced code block, counting every "```" from the start.
bool isWithinCodeBlock(QStringView text, qsizetype position);
// Whether `position` lies inside "$$" display math or "$" inline math.
bool isWithinMathBlock(QStringView text, qsizetype position);
// Whether `position` lies inside the parentheses of a link or image destination.
bool isWithinLinkOrImageUrl(QStringView text, qsizetype position);
// Start of the next run of exactly `runLength` backticks at or after `start`, or -1; runs of other
// lengths are skipped whole.
qsizetype findInlineCodeClose(QStringView text, qsizetype start, qsizetype runLength);

} // namespace rillmark
