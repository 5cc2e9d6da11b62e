/*
 * Replays JSON scripts against a chat runtime and compares its state with what the scripts expect.
 * play reads a fixture and passes its steps in order to step, which opens conversations, moves the
 * clock, starts or ends a stop, routes an event through deliver and checks the outcome with
 * expect. The steps share one harness, so each starts from the state the earlier ones left.
 * Misspelt keys and unreadable fixtures are reported as test failures.
 */
#include "runtime_harness.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat::test {

namespace {

QStringList texts(const osvara::core::JsonValue &value)
{
    QStringList out;
    for (const osvara::core::JsonValue v : value.toArray())
        out.append(v.toString());
    return out;
}

// A template, so the state's own row lists can be read without first turning them into a QList.
template <typename Rows> QStringList ids(const Rows &rows)
{
    QStringList out;
    for (const ChatMessage &row : rows)
        out.append(row.id);
    return out;
}

} // namespace

// Reports a failure with ADD_FAILURE and returns an empty value, because GoogleTest's ASSERT
// macros cannot be used in a function that returns something. Callers check for themselves that
// there are steps.
osvara::core::JsonValue readFixture(const QString &name)
{
    // OSVARA_FIXTURES_DIR has to be defined as a string literal, since QStringLiteral accepts
    // nothing else.
    QFile file(QStringLiteral(OSVARA_FIXTURES_DIR) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name.toStdString();
        return {};
    }
    auto parsed = osvara::core::JsonText::parse(file.readAll());
    if (!parsed) {
        ADD_FAILURE() << "unreadable fixture " << name.toStdString();
        return {};
    }
    return *parsed;
}

// Routes an event by name to the part of the runtime that takes it. A name outside these branches
// changes nothing, so a script with a new kind of event needs a branch here.
void RuntimeHarness::deliver(const QString &event, const osvara::core::JsonValue &data)
{
    if (event == u"timeline:event.created"_s) {
        handler.handleTimelineEvent(data);
        const auto decoded = TimelineEventPayload::fromDynamic(data);
        // The handler has already applied the event, so hasActiveWork answers for the state after
        // it. The turn is closed only when no work is left in that conversation.
        if (decoded && (decoded->type == u"agent.completed"_s || decoded->type == u"turn.completed"_s) &&
            !runtime.hasActiveWork(decoded->conversationId)) {
            // Groups both writes into one change; published separately, they would break the limit
            // of one publication per step that the publication tests hold.
            runtime.inOneChange([&] {
                runtime.markConversationTurnCompleted(decoded->conversationId);
                runtime.completeConversationRuntimeStateIfFinalAvailable(decoded->conversationId);
            });
        }
    } else if (event == u"timeline:message.created"_s || event == u"timeline:message.updated"_s) {
        const auto flat = MessageRecordReader::unwrapRealtimeEnvelope(data);
        if (!flat)
            return;
        const auto row = MessageRecordReader::read(*flat, RecordStrictness::lenient);
        // Thinking rows are not stored, while a row without a type still is.
        if (!row || (row->type && *row->type == MessageType::thinking))
            return;
        store.upsertMessage(*row);
    } else if (event == u"timeline:assistant.stream"_s) {
        if (const auto flat = MessageRecordReader::unwrapRealtimeEnvelope(data))
            runtime.applyAssistantStreamSnapshot(*flat);
    } else if (event == u"timeline:activity.snapshot"_s) {
        // One snapshot can carry several conversations, and each is restored in turn.
        if (const auto flat = MessageRecordReader::unwrapRealtimeEnvelope(data))
            for (const osvara::core::JsonValue entry : flat->value(u"conversations"_s).toArray())
                runtime.restoreConversationActivity(entry);
    } else if (event == u"timeline:runtime.status"_s) {
        if (const auto flat = MessageRecordReader::unwrapRealtimeEnvelope(data))
            runtime.applyRuntimePrepareStatus(
                osvara::core::json::textOrEmpty(flat->value(u"conversationId"_s)),
                osvara::core::json::textOrEmpty(flat->value(u"message"_s)),
                osvara::core::json::textOrEmpty(flat->value(u"phase"_s)),
                osvara::core::json::textOrEmpty(flat->value(u"step"_s)));
    }
}

namespace {

// A key the harness does not know fails the script, so a misspelt expectation is never skipped.
void failOnUnknownKeys(const osvara::core::JsonObject &o, const QStringList &known, const char *what,
                       const QString &where)
{
    for (auto it = o.cbegin(); it != o.cend(); ++it) {
        const QString key = it.key().toString();
        if (!known.contains(key))
            ADD_FAILURE() << where.toStdString() << ": unknown " << what << " \"" << key.toStdString() << '"';
    }
}

} // namespace

// Every key is optional, and the order of work is the one below, not the order in the JSON. With
// advanceMs and event in one step, the clock moves first, the event arrives next, and expect sees
// the result of both.
void RuntimeHarness::step(const osvara::core::JsonObject &s, int index)
{
    const QString where =
        u"step "_s + QString::number(index) + u' ' + osvara::core::json::textOrEmpty(s.value(u"note"_s));
    failOnUnknownKeys(s,
                      {u"note"_s, u"open"_s, u"advanceMs"_s, u"beginStopping"_s, u"finishStopping"_s,
                       u"stopped"_s, u"event"_s, u"data"_s, u"expect"_s},
                      "step key", where);
    if (s.contains(u"open"_s))
        open(s.value(u"open"_s).toString());
    if (s.contains(u"advanceMs"_s))
        clock.advance(s.value(u"advanceMs"_s).toInteger());
    if (s.contains(u"beginStopping"_s))
        runtime.beginStopping(s.value(u"beginStopping"_s).toString());
    // The stopped key is just the second argument here and does nothing in a step without
    // finishStopping.
    if (s.contains(u"finishStopping"_s))
        runtime.finishStopping(s.value(u"finishStopping"_s).toString(), s.value(u"stopped"_s).toBool());
    if (s.contains(u"event"_s))
        deliver(s.value(u"event"_s).toString(), s.value(u"data"_s));
    if (s.contains(u"expect"_s))
        expect(s.value(u"expect"_s).toMap(), where);
}

// Checks only the keys a step names, so a script can leave out what does not matter to it. The
// EXPECT macros let one step report several mismatches and let the script go on.
void RuntimeHarness::expect(const osvara::core::JsonObject &e, const QString &where)
{
    const std::string at = where.toStdString();
    failOnUnknownKeys(e,
                      {u"isTyping"_s, u"isAgentProcessing"_s, u"isThinking"_s, u"activityLabel"_s,
                       u"typingMessage"_s, u"activityIcon"_s, u"messages"_s, u"activity"_s, u"texts"_s,
                       u"approvals"_s, u"processing"_s, u"stored"_s},
                      "expectation", where);
    const auto flag = [&](const char16_t *key, bool actual) {
        const QString k = QString::fromUtf16(key);
        if (e.contains(k)) {
            EXPECT_EQ(actual, e.value(k).toBool()) << at << ": " << k.toStdString();
        }
    };
    flag(u"isTyping", state.isTyping());
    flag(u"isAgentProcessing", state.isAgentProcessing());
    flag(u"isThinking", state.isThinking());
    // A null in the script asks for an absent value, which differs from leaving the key out, where
    // nothing is checked.
    const auto optionalText = [&](const char16_t *key, const std::optional<QString> &actual) {
        const QString k = QString::fromUtf16(key);
        if (!e.contains(k))
            return;
        const osvara::core::JsonValue want = e.value(k);
        if (want.isNull()) {
            EXPECT_FALSE(actual.has_value())
                << at << ": " << k.toStdString() << " = " << actual.value_or(QString()).toStdString();
        } else {
            EXPECT_EQ(actual.value_or(u"<none>"_s), want.toString()) << at << ": " << k.toStdString();
        }
    };
    optionalText(u"activityLabel", state.activityLabel());
    optionalText(u"typingMessage", state.typingMessage());
    // Unlike the labels above, an absent icon is compared as an empty string.
    if (e.contains(u"activityIcon"_s)) {
        const QString actual = state.activityIcon() ? activityIconName(*state.activityIcon()) : QString();
        EXPECT_EQ(actual, osvara::core::json::textOrEmpty(e.value(u"activityIcon"_s)))
            << at << ": activityIcon";
    }
    // Whole lists are compared in order, so a missing, extra or misplaced row fails.
    if (e.contains(u"messages"_s)) {
        EXPECT_EQ(ids(state.getMessages()), texts(e.value(u"messages"_s))) << at << ": messages";
    }
    if (e.contains(u"activity"_s)) {
        EXPECT_EQ(ids(state.activityMessages()), texts(e.value(u"activity"_s))) << at << ": activity";
    }
    if (e.contains(u"texts"_s)) {
        QStringList actual;
        for (const ChatMessage &row : state.getMessages())
            actual.append(row.content.text);
        EXPECT_EQ(actual, texts(e.value(u"texts"_s))) << at << ": texts";
    }
    if (e.contains(u"approvals"_s)) {
        QStringList actual;
        for (const PendingApproval &a : state.pendingApprovals())
            actual.append(a.expired ? a.id + u" (expired)"_s : a.id);
        // Expiry is folded into the text: an expired approval a1 reads "a1 (expired)", so one list
        // checks ids, order and expiry.
        EXPECT_EQ(actual, texts(e.value(u"approvals"_s))) << at << ": approvals";
    }
    if (e.contains(u"processing"_s)) {
        EXPECT_EQ(state.processingConversationIds().toList(), texts(e.value(u"processing"_s)))
            << at << ": processing";
    }
    // Reads the rows kept per conversation in collections and not those in the state, so a script
    // can also check a conversation that is not open.
    if (e.contains(u"stored"_s)) {
        const osvara::core::JsonObject stored = e.value(u"stored"_s).toMap();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            QStringList actual;
            for (const ChatMessage &row : collections.messagesByConversation.value(it.key().toString()))
                actual.append(row.id);
            EXPECT_EQ(actual, texts(it.value())) << at << ": stored " << it.key().toString().toStdString();
        }
    }
}

void RuntimeHarness::play(const QString &fixture)
{
    const osvara::core::JsonValue script = readFixture(fixture);
    failOnUnknownKeys(script.toMap(), {u"steps"_s}, "script key", fixture);
    // A script without steps would otherwise pass unchecked. ASSERT leaves play alone, and the
    // calling test carries on after it.
    ASSERT_FALSE(script.toMap().value(u"steps"_s).toArray().isEmpty())
        << fixture.toStdString() << ": no steps";
    // Steps are numbered from zero, and failure texts name them that way: the first is "step 0"
    // followed by its note.
    int index = 0;
    for (const osvara::core::JsonValue s : script.toMap().value(u"steps"_s).toArray())
        step(s.toMap(), index++);
}

} // namespace osvara::chat::test
