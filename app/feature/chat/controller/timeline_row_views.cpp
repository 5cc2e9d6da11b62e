/*
 * Derives from one chat row the values QML draws for a scheduled result or a user message. Both
 * factories start from a default view and fill in what the row's text, metadata and attachments
 * give, without keeping any state.
 */
#include "feature/chat/controller/timeline_row_views.h"

#include "feature/chat/controller/timeline/user_message_text.h"
#include "feature/chat/model/scheduled_result_data.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ScheduledCardView ScheduledCardView::of(const ChatMessage &row)
{
    ScheduledCardView v;
    const auto result = parseScheduledResultMessage(row.content.text.trimmed());
    if (!result)
        return v;
    using Status = ScheduledResultData::Status;
    // Any status other than success or blocked is shown as failed, including one added to the enum
    // later.
    v.status = result->status == Status::success   ? ScheduledRunStatus::Success
               : result->status == Status::blocked ? ScheduledRunStatus::Blocked
                                                   : ScheduledRunStatus::Failed;
    v.needsInput = result->needsConversationalInput();
    v.title = v.needsInput ? u"Osvara needs one detail"_s : result->title;
    // Without a cleaned summary the body stays empty. Otherwise a waiting run shows its question,
    // or the summary when the question is empty.
    const QString summary = result->cleanedSummary();
    if (!summary.isEmpty())
        v.body = v.needsInput && !result->question().isEmpty() ? result->question() : summary;
    return v;
}

UserMessageView UserMessageView::of(const ChatMessage &row)
{
    UserMessageView v;
    const QString &text = row.content.text;
    const QList<SelectedMiniApp> agents = selectedMiniAppsFromMetadata(row.content.metadata);
    // Selected agents take precedence over Markdown: a text with both is drawn in the Mentions
    // form.
    if (!agents.isEmpty()) {
        v.form = UserTextForm::Mentions;
        for (const MentionSpan &span : mentionSpans(text, agents)) {
            QVariantMap part{{u"text"_s, span.text}};
            // Only a mention carries packId, name and logoUrl, so their presence tells a chip from
            // plain text. An agent without a name shows its packId.
            if (span.agent) {
                part.insert(u"packId"_s, span.agent->packId);
                part.insert(u"name"_s, span.agent->name.isEmpty() ? span.agent->packId : span.agent->name);
                part.insert(u"logoUrl"_s, span.agent->logoUrl);
            }
            v.mentionParts.append(part);
        }
    } else if (containsMarkdown(text)) {
        v.form = UserTextForm::Markdown;
    }
    // Judged on the raw text, whichever form was chosen above.
    v.collapsible = shouldCollapseUserText(text);
    v.failureNotes = attachmentFailuresFromMetadata(row.content.metadata).join(u'\n');
    v.hasAttachments = !row.content.attachments.isEmpty();
    return v;
}

} // namespace osvara::chat
