/*
 * Holds the rules for showing a user's message: folding long text, spotting Markdown, reading
 * selected agents and failed attachments from metadata, cutting out mentions and placing the
 * actions panel. The functions are independent and keep no state, except that mentionSpans
 * compares names through normalizeMentionAlias and takes agents in the form
 * selectedMiniAppsFromMetadata returns. Metadata of an unexpected shape yields empty lists rather
 * than errors.
 */
#include "feature/chat/controller/timeline/user_message_text.h"

#include "core/json/json_read.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

bool shouldCollapseUserText(const QString &text)
{
    // Example: 520 units with 9 newlines stay open, while 521 units or a tenth newline fold the
    // text.
    return text.size() > 520 || text.count(u'\n') >= 10;
}

bool containsMarkdown(const QString &text)
{
    // MultilineOption lets the "$" after "---" match at the end of each line, not just of the
    // text. The table pattern needs a row of three or more dashes under a line with a pipe, so a
    // lone pipe in a sentence does not count as a table.
    static const QRegularExpression patterns[] = {
        QRegularExpression(u"(^|\\n)\\s{0,3}(?:#{1,6}\\s|>\\s|[-*+]\\s|\\d+[.)]\\s|```|~~~|---\\s*$)"_s,
                           QRegularExpression::MultilineOption),
        QRegularExpression(
            u"!\\[[^\\]]*\\]\\([^\\s)]+\\)|\\[[^\\]]+\\]\\([^\\s)]+\\)|`[^`]+`|\\*\\*[^*]+\\*\\*|"
            "__[^_]+__|~~[^~]+~~|(^|[\\s(])\\*[^*\\n]+\\*|(^|[\\s(])_[^_\\n]+_"_s),
        QRegularExpression(u"(^|\\n)\\s*\\|?[^\\n|]+\\|[^\\n]*\\n\\s*\\|?\\s*:?-{3,}:?\\s*\\|"_s),
        QRegularExpression(u"https?://\\S+"_s),
    };
    return std::any_of(std::begin(patterns), std::end(patterns),
                       [&](const QRegularExpression &p) { return p.match(text).hasMatch(); });
}

QString normalizeMentionAlias(const QString &alias)
{
    QString out;
    // Example: "Pack-One_2" becomes "packone2", so spellings that differ in case or separators
    // compare equal.
    for (const QChar c : alias.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

QList<SelectedMiniApp> selectedMiniAppsFromMetadata(const core::JsonObject &metadata)
{
    core::JsonValue value = metadata.value(u"selectedMiniapps"_s);
    // The second spelling is tried only when the first is absent; a first value of the wrong type
    // is not replaced and gives an empty list.
    if (core::json::isAbsent(value))
        value = metadata.value(u"selectedMiniApps"_s);
    QList<SelectedMiniApp> out;
    if (!value.isArray())
        return out;
    for (const core::JsonValue entry : value.toArray()) {
        if (!entry.isMap())
            continue;
        const SelectedMiniApp app = SelectedMiniApp::fromJson(entry.toMap());
        // One of the two is enough, because a mention can match either.
        if (!app.packId.isEmpty() || !app.name.isEmpty())
            out.append(app);
    }
    return out;
}

QStringList attachmentFailuresFromMetadata(const core::JsonObject &metadata)
{
    QStringList notes;
    const core::JsonValue value = metadata.value(u"attachmentProcessing"_s);
    if (!value.isArray())
        return notes;
    for (const core::JsonValue entry : value.toArray()) {
        if (!entry.isMap())
            continue;
        const core::JsonObject item = entry.toMap();
        if (core::json::textOrEmpty(item.value(u"status"_s)) != u"failed"_s)
            continue;
        // A missing name or reason gets a fallback, so the note still reads as a full sentence:
        // "Attachment could not be processed (processing_failed)."
        const QString name = core::json::trimmedText(item.value(u"fileName"_s)).value_or(u"Attachment"_s);
        const QString reason =
            core::json::trimmedText(item.value(u"reason"_s)).value_or(u"processing_failed"_s);
        notes.append(name + u" could not be processed ("_s + reason + u")."_s);
    }
    return notes;
}

// The spans' texts joined in order give the input back. Example: with an agent named "Notes", "hi
// @notes ok" becomes "hi ", the agent span "@notes" and " ok".
QList<MentionSpan> mentionSpans(const QString &text, const QList<SelectedMiniApp> &agents)
{
    static const QRegularExpression mention(u"@([A-Za-z0-9_-]+)"_s);
    QList<MentionSpan> spans;
    qsizetype from = 0;
    // Adds the text from the end of the last agent span up to end. An empty stretch is skipped, so
    // a text that starts with a mention gets no blank span before it.
    auto plain = [&](qsizetype end) {
        if (end <= from)
            return;
        if (!spans.isEmpty() && !spans.last().agent)
            spans.last().text += text.mid(from, end - from);
        else
            spans.append({text.mid(from, end - from), std::nullopt});
    };
    for (auto it = mention.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString alias = normalizeMentionAlias(m.captured(1));
        std::optional<SelectedMiniApp> found;
        for (const SelectedMiniApp &agent : agents) {
            if (normalizeMentionAlias(agent.packId) == alias || normalizeMentionAlias(agent.name) == alias) {
                found = agent;
                break;
            }
        }
        // An alias such as "--" normalises to nothing and would otherwise equal an agent whose
        // pack id or name is empty.
        if (!found || alias.isEmpty())
            continue; // stays inside the plain text around it
        plain(m.capturedStart());
        spans.append({m.captured(0), found});
        from = m.capturedEnd();
    }
    // The rest after the last mention; a text without mentions becomes one plain span, and an
    // empty one gives no spans.
    plain(text.size());
    return spans;
}

double actionsHorizontalAlignment(double bubbleWidth, double availableWidth)
{
    // Avoids a division by zero and gives the same 0.8 as the narrowest bubble.
    if (availableWidth <= 0)
        return 0.8;
    // Example: 300 of 1000 gives r = 0.3 and 0.4; 950 of 1000 is held at r = 0.9 and gives -0.8.
    const double r = std::clamp(bubbleWidth / availableWidth, 0.1, 0.9);
    return std::clamp(1 - 2 * r, -0.8, 0.8);
}

} // namespace osvara::chat
