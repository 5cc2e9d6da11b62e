#pragma once
// The user bubble's rules: when a text folds, whether it is Markdown, the agents a message names
// in its metadata, the notes of attachments the backend could not process, and the mentions that
// become chips.
#include "core/json/json_value.h"
#include "feature/chat/model/selected_mini_app.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace osvara::chat {

// Longer than 520 UTF-16 units, or 10 newlines or more.
bool shouldCollapseUserText(const QString &text);
// Any of the block, inline, table or web-link patterns matches (compiled once, case-sensitive).
bool containsMarkdown(const QString &text);
// Lower-cased, every character but a-z and 0-9 removed.
QString normalizeMentionAlias(const QString &alias);
// "selectedMiniapps", else (absent or null) "selectedMiniApps": the maps of a list, in order;
// entries whose pack id and name are both empty are dropped; any other shape gives none.
QList<SelectedMiniApp> selectedMiniAppsFromMetadata(const core::JsonObject &metadata);
// "attachmentProcessing": one note per map whose "status" is "failed", e.g.
// "report.pdf could not be processed (virus_scan_failed)."; any other shape gives none.
QStringList attachmentFailuresFromMetadata(const core::JsonObject &metadata);

// One piece of a text with mentions: plain text, or "@alias" that names a selected agent.
struct MentionSpan {
    QString text;
    std::optional<SelectedMiniApp> agent;
    bool operator==(const MentionSpan &) const = default;
};
// The text cut at every "@alias" ([A-Za-z0-9_-]+); an alias whose normal form equals the first
// selected agent's normalised pack id or name becomes that agent's span, others stay text.
QList<MentionSpan> mentionSpans(const QString &text, const QList<SelectedMiniApp> &agents);

// Where the actions panel stands under a bubble: 1 - 2r for r = bubble / available width (r in
// 0.1..0.9), clamped to -0.8..0.8 (-1 left, 1 right).
double actionsHorizontalAlignment(double bubbleWidth, double availableWidth);

} // namespace osvara::chat
