/*
 * Builds a reproducible chat history from the turn number alone, with no random input.
 * longConversationRows lays turns 30 seconds apart, turnRows writes one turn as JSON rows, and the
 * strict MessageRecordReader turns those rows into the messages returned. Rows go out in the order
 * turnRows lists them, which for one tool call differs from the order of their times. The same
 * arguments give the same ids, times and texts.
 */
#include "demo/long_conversation.h"

#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/message_record_reader.h"

#include <QDateTime>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace osvara::demo {

namespace {

// Must stay above 22, the last second a turn uses, or the rows of one turn would run into the
// times of the next.
constexpr int kTurnSeconds = 30;

// Varies the answer by turn: multiples of 3 add a list, multiples of 7 a code fence. Turns 0 and
// 21 get both, turn 1 neither.
QString answerText(int turn)
{
    QString text = u"Step %1 is fixed: the build now reads the **generated** file instead of the old path "
                   "in `config.yaml`, and the checks pass again."_s.arg(turn);
    if (turn % 3 == 0)
        text += u"\n\nWhat changed:\n\n- the path comes from `BUILD_ROOT`\n- the stale cache is cleared "
                "before the run\n- the job reports its duration"_s;
    if (turn % 7 == 0)
        text += u"\n\n```bash\nmake clean && make check\n```"_s;
    return text;
}

// The rows of one turn in the backend's form, starting at second t.
QList<core::JsonObject> turnRows(const QString &conversationId, int turn, qint64 startMs)
{
    // Offsets are whole seconds from the turn's start; 1000LL keeps the product in 64 bits before
    // it is added to the epoch milliseconds.
    const auto at = [startMs](int second) {
        return QDateTime::fromMSecsSinceEpoch(startMs + second * 1000LL, Qt::UTC).toString(Qt::ISODateWithMs);
    };
    // Fifty turns share an epoch by integer division: turns 0 to 49 give epoch-0, turn 50 starts
    // epoch-1.
    const QString epoch = u"epoch-"_s + QString::number(turn / 50);
    // Turn and suffix together keep ids distinct within a conversation, such as seed-7-answer. The
    // conversation id is not part of them, so two conversations built here repeat the same row
    // ids.
    const auto id = [turn](const char *suffix) {
        return u"seed-%1-%2"_s.arg(turn).arg(QLatin1String(suffix));
    };
    // The started, progress and completed rows of a call repeat its id, which is what ties them
    // together; their row ids differ.
    const QString read = u"call-%1-read"_s.arg(turn);
    const QString run = u"call-%1-run"_s.arg(turn);
    const auto content = [](const QString &text, core::JsonObject metadata = {}) {
        core::JsonObject c;
        c.insert(u"text"_s, text);
        if (!metadata.isEmpty())
            c.insert(u"metadata"_s, metadata);
        return c;
    };
    // The sequence is a JsonValue because the rows below pass both numbers and a string. A
    // negative duration leaves the key out, while 0 would be written.
    const auto meta = [](const QString &eventType, const core::JsonValue &sequence, qint64 durationMs = -1) {
        core::JsonObject m;
        m.insert(u"eventType"_s, eventType);
        m.insert(u"activitySequence"_s, sequence);
        if (durationMs >= 0)
            m.insert(u"durationMs"_s, durationMs);
        return m;
    };
    // The fields shared by the turn's rows. The status is a default: the user row sets its own
    // afterwards.
    const auto row = [&](const QString &rowId, const char *sender, const char *type, int second) {
        core::JsonObject r;
        r.insert(u"id"_s, rowId);
        r.insert(u"conversationId"_s, conversationId);
        r.insert(u"status"_s, u"delivered"_s);
        r.insert(u"sender"_s, QLatin1String(sender));
        r.insert(u"type"_s, QLatin1String(type));
        r.insert(u"createdAt"_s, at(second));
        return r;
    };
    const auto tool = [&](const char *suffix, const QString &call, const char *name, int second) {
        core::JsonObject r = row(id(suffix), "agent", "notify", second);
        r.insert(u"rowKind"_s, chat::keys::rowKindActivityTool);
        r.insert(u"durability"_s, chat::keys::durabilityActivity);
        r.insert(u"toolCallId"_s, call);
        r.insert(u"toolName"_s, QLatin1String(name));
        r.insert(u"agentRuntimeEpoch"_s, epoch);
        return r;
    };

    QList<core::JsonObject> rows;
    core::JsonObject user = row(id("user"), "user", "text", 0);
    user.insert(u"status"_s, u"sent"_s);
    user.insert(u"clientMessageId"_s, QString(u"temp-seed-"_s + QString::number(turn)));
    user.insert(u"content"_s, content(u"Step %1: check the build and fix what fails."_s.arg(turn)));
    rows << user;

    core::JsonObject commentary = row(id("commentary"), "agent", "text", 1);
    commentary.insert(u"phase"_s, u"commentary"_s);
    commentary.insert(u"rowKind"_s, chat::keys::rowKindTranscriptAssistant);
    commentary.insert(u"durability"_s, chat::keys::durabilityTranscript);
    commentary.insert(u"agentRuntimeEpoch"_s, epoch);
    // Event sequences take a block of ten per turn, so they keep rising across turns: turn 12 runs
    // from 121 here to 129 at the answer. An offset of 10 or more would collide with the next
    // turn.
    commentary.insert(u"agentEventSeq"_s, turn * 10 + 1);
    commentary.insert(u"content"_s, content(u"I will read the configuration first, then run the checks."_s));
    rows << commentary;

    core::JsonObject thinking = row(id("thinking"), "agent", "thinking", 2);
    thinking.insert(u"rowKind"_s, chat::keys::rowKindActivityAssistantThinking);
    thinking.insert(u"durability"_s, chat::keys::durabilityActivity);
    thinking.insert(u"content"_s, content(u"Comparing the two build paths."_s));
    rows << thinking;

    // The completed event is stored before the started one and carries the higher sequences.
    core::JsonObject readDone = tool("read-completed", read, "read_file", 4);
    readDone.insert(u"updatedAt"_s, at(5));
    // In turn 2 this row has event sequence 24 and activity sequence 5, against 23 and 3 for the
    // started row that follows it in the list.
    readDone.insert(u"agentEventSeq"_s, turn * 10 + 4);
    readDone.insert(u"content"_s, content(u"Finished reading config.yaml."_s,
                                          meta(u"tool.read_file.completed"_s, 5, 1500)));
    rows << readDone;
    core::JsonObject readStarted = tool("read-started", read, "read_file", 3);
    readStarted.insert(u"agentEventSeq"_s, turn * 10 + 3);
    readStarted.insert(u"content"_s, content(u"Reading config.yaml"_s, meta(u"tool.read_file.started"_s, 3)));
    rows << readStarted;
    core::JsonObject runStarted = tool("run-started", run, "shell", 6);
    runStarted.insert(u"agentEventSeq"_s, turn * 10 + 6);
    // The activity sequence is the string "1" here and the numbers 2 and 3 in the next two rows,
    // so one call mixes both JSON forms.
    runStarted.insert(u"content"_s,
                      content(u"bash -lc \"make check\""_s, meta(u"tool.shell.started"_s, u"1"_s)));
    rows << runStarted;
    core::JsonObject runProgress = tool("run-progress", run, "shell", 7);
    runProgress.insert(u"agentEventSeq"_s, turn * 10 + 7);
    runProgress.insert(u"content"_s, content(u"Running checks"_s, meta(u"tool.shell.progress"_s, 2)));
    rows << runProgress;
    core::JsonObject runDone = tool("run-completed", run, "shell", 8);
    // Created at second 8 and updated at second 20, which agrees with the 12 s in the text and the
    // 12400 ms in the metadata. Change them together.
    runDone.insert(u"updatedAt"_s, at(20));
    runDone.insert(u"agentEventSeq"_s, turn * 10 + 8);
    runDone.insert(u"content"_s, content(u"Ran checks 12s"_s, meta(u"tool.shell.completed"_s, 3, 12400)));
    rows << runDone;

    core::JsonObject status = row(id("status"), "agent", "notify", 21);
    status.insert(u"rowKind"_s, chat::keys::rowKindActivityAgentStatus);
    status.insert(u"durability"_s, chat::keys::durabilityActivity);
    status.insert(u"clientMessageId"_s, QString(u"status:turn.completed:"_s + QString::number(turn)));
    // Built by hand because meta() writes an activitySequence whatever it is given, and this row
    // has none.
    core::JsonObject statusMeta;
    statusMeta.insert(u"eventType"_s, u"turn.completed"_s);
    status.insert(u"content"_s, content(u"Finished working on your request."_s, statusMeta));
    rows << status;

    // Turns 4, 9, 14 and so on get this eleventh row. It shares second 21 with the status row, so
    // their times tie and the list position alone puts it second.
    if (turn % 5 == 4) {
        core::JsonObject compaction = row(id("compaction"), "agent", "compaction", 21);
        compaction.insert(u"rowKind"_s, chat::keys::rowKindTranscriptAssistant);
        compaction.insert(u"durability"_s, chat::keys::durabilityTranscript);
        compaction.insert(
            u"content"_s,
            content(u"Context summary\nThe earlier steps fixed the build paths and the checks."_s));
        rows << compaction;
    }

    core::JsonObject answer = row(id("answer"), "agent", "text", 22);
    answer.insert(u"phase"_s, u"final_answer"_s);
    answer.insert(u"rowKind"_s, chat::keys::rowKindTranscriptAssistant);
    answer.insert(u"durability"_s, chat::keys::durabilityTranscript);
    answer.insert(u"updatedAt"_s, at(22));
    answer.insert(u"agentRuntimeEpoch"_s, epoch);
    answer.insert(u"agentEventSeq"_s, turn * 10 + 9);
    answer.insert(u"content"_s, content(answerText(turn)));
    rows << answer;
    return rows;
}

} // namespace

QList<chat::ChatMessage> longConversationRows(const QString &conversationId, int count, qint64 endMs)
{
    // Turns hold ten rows, eleven with a compaction.
    const int turns = count / 10 + 1;
    // Widened before multiplying: as a 32-bit int the product would overflow from 71583 turns on.
    // For a count of 25 there are 3 turns, so the first starts 90 seconds before endMs.
    const qint64 firstMs = endMs - qint64(turns) * kTurnSeconds * 1000;
    QList<chat::ChatMessage> out;
    out.reserve(count);
    // The bound on turn ends the loop even if no row can be read. Compaction rows fill the count
    // sooner, so fewer turns than computed may be used.
    for (int turn = 0; out.size() < count && turn <= count; ++turn) {
        for (const core::JsonObject &row :
             turnRows(conversationId, turn, firstMs + qint64(turn) * kTurnSeconds * 1000)) {
            // The cut can fall inside a turn: with a count of 25 the third turn stops after five
            // rows, before its run call.
            if (out.size() >= count)
                break;
            const auto message = chat::MessageRecordReader::read(row, chat::RecordStrictness::strict);
            // A row that fails the strict read is logged and skipped without counting, so rows of
            // later turns take its place.
            if (!message.hasValue()) {
                qWarning("a row of the long conversation does not read: %s",
                         qPrintable(row.value(u"id"_s).toString()));
                continue;
            }
            out.append(message.value());
        }
    }
    return out;
}

} // namespace osvara::demo
