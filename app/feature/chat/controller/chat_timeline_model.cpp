/*
 * Joins the transcript and the answer still being streamed into one keyed row list and hands it to
 * syncRows, which brings _rows and the view in line. update rebuilds the whole list when the
 * transcript is a new one, and only the tail when just the activity rows changed. That shortcut
 * rests on _transcriptRows and _transcriptKeys, which describe the front part of _rows and have to
 * change together with it. data then answers each role from the message and its streamed flag.
 */
#include "feature/chat/controller/chat_timeline_model.h"

#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/chat_model_keys.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString trimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// A given name wins unless it is blank, then the last part of the locator. A locator ending in a
// slash has no last part and gets the generic word.
QString displayName(const QString &locator, const std::optional<QString> &name)
{
    const QString n = trimmedOf(name);
    if (!n.isEmpty())
        return n;
    const QString tail = QFileInfo(locator).fileName();
    return tail.isEmpty() ? u"attachment"_s : tail;
}

// An answer without text yet is left out, so no empty bubble appears before the first words.
bool isStreamedAnswer(const ChatMessage &row)
{
    return trimmedOf(row.rowKind) == keys::rowKindActivityAssistantStreaming && !row.content.text.isEmpty();
}

} // namespace

QString ChatTimelineModel::keyOf(const ChatMessage &row)
{
    const QString id = row.id.trimmed();
    return id.isEmpty() ? trimmedOf(row.clientMessageId) : id;
}

QVariantList ChatTimelineModel::attachmentsOf(const ChatMessage &m)
{
    QVariantList attachments;
    for (const ChatAttachmentPayloadDto &a : m.content.attachmentItems) {
        // A row read back from history names its file by the stored attachment only.
        QString locator = trimmedOf(a.url).isEmpty() ? trimmedOf(a.path) : trimmedOf(a.url);
        if (locator.isEmpty())
            locator = attachmentLocator(a);
        if (!locator.isEmpty())
            attachments.append(
                QVariantMap{{u"locator"_s, locator}, {u"name"_s, displayName(locator, a.fileName)}});
    }
    // Both lists can name the same files, so the plain locators are used only when there are no
    // items; otherwise files would show twice.
    if (m.content.attachmentItems.isEmpty()) {
        for (const QString &locator : m.content.attachments) {
            if (!locator.trimmed().isEmpty())
                attachments.append(
                    QVariantMap{{u"locator"_s, locator}, {u"name"_s, displayName(locator, {})}});
        }
    }
    return attachments;
}

QHash<int, QByteArray> ChatTimelineModel::roleNames() const
{
    return {{RowIdRole, "rowId"},
            {IsUserRole, "isUser"},
            {IsNoticeRole, "isNotice"},
            {TextRole, "text"},
            {IsStreamingRole, "isStreaming"},
            {FailedRole, "failed"},
            {AttachmentsRole, "attachments"}};
}

QVariant ChatTimelineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const ChatMessage &m = _rows.at(index.row()).message;
    // A streamed row is taken as the assistant's running answer whatever its message says: it is
    // no user row, notice or failure, and it lists no files.
    const bool streamed = _rows.at(index.row()).streamed;
    switch (role) {
    case RowIdRole:
        return keyOf(m);
    case IsUserRole:
        return !streamed && m.sender == MessageSender::user;
    case IsNoticeRole:
        return !streamed && m.sender != MessageSender::user && m.type && *m.type == MessageType::notify;
    case TextRole:
        return m.content.text;
    case IsStreamingRole:
        return streamed || m.isStreaming;
    case FailedRole:
        return !streamed && m.status && *m.status == MessageStatus::failed;
    case AttachmentsRole:
        return streamed ? QVariantList() : attachmentsOf(m);
    default:
        return {};
    }
}

// Needs _transcriptKeys to be current: an answer whose id is already in the transcript is left
// out, so it does not show twice while its activity row lingers. A row without an id is skipped
// here, with no fallback to the client id.
QList<ChatTimelineModel::Row>
ChatTimelineModel::streamedRows(const QList<ChatMessage> &activityMessages) const
{
    QList<Row> rows;
    QSet<QString> seen;
    for (const ChatMessage &m : activityMessages) {
        const QString key = m.id.trimmed();
        if (!isStreamedAnswer(m) || key.isEmpty() || seen.contains(key) || _transcriptKeys.contains(key))
            continue;
        seen.insert(key);
        rows.append(Row{m, true});
    }
    return rows;
}

void ChatTimelineModel::update(const QList<ChatMessage> &messages, const QList<ChatMessage> &activityMessages)
{
    // isSharedWith compares the storage and not the rows, so equal lists built separately count as
    // changed. Keeping the last lists as members holds their storage, so its address cannot be
    // reused by another list.
    const bool sameTranscript = messages.isSharedWith(_messages);
    const bool sameActivity = activityMessages.isSharedWith(_activityMessages);
    if (sameTranscript && sameActivity)
        return;
    _activityMessages = activityMessages;
    if (sameTranscript) {
        // Only the streamed rows after the transcript can have changed.
        syncRows(_rows, _transcriptRows, _rows.size() - _transcriptRows, streamedRows(activityMessages),
                 keyOfRow);
        return;
    }
    _messages = messages;
    QList<Row> next;
    next.reserve(messages.size() + 1);
    // The keys are rebuilt before streamedRows runs below, because it filters against them.
    _transcriptKeys.clear();
    for (const ChatMessage &m : messages) {
        const QString key = keyOf(m);
        // syncRows matches by key, so a row without one is left out and the first of several equal
        // keys wins.
        if (key.isEmpty() || _transcriptKeys.contains(key))
            continue;
        _transcriptKeys.insert(key);
        next.append(Row{m, false});
    }
    const qsizetype transcriptRows = next.size();
    next.append(streamedRows(activityMessages));
    // A streamed row that joins the transcript under its id keeps its delegate.
    syncRows(_rows, 0, _rows.size(), next, keyOfRow);
    // The tail-only path above starts at this index. With 40 transcript rows and 1 streamed row it
    // replaces 1 row from index 40 on.
    _transcriptRows = transcriptRows;
}

} // namespace osvara::chat
