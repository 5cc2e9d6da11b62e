// The seam between the chat state and the page's list models: rows follow by id with single-row
// (or single-run) changes and never a reset; a list shared with the last state is not looked at,
// so a streamed revision in a long conversation is one dataChanged for one row.
#include "../runtime/session_harness.h"
#include "fake_chat_controller.h"
#include "feature/chat/controller/attachment/attachment_entry_value.h"
#include "feature/chat/controller/work_entries_model.h"
#include "feature/chat/model/chat_model_keys.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Builds a plain text message: odd numbers come from the user, even ones from the agent. Equal
// arguments give equal messages, which the tests use to show that unchanged rows are not reported.
ChatMessage row(int i, const QString &conversation = u"c"_s)
{
    ChatMessage m;
    m.id = u"m"_s + QString::number(i);
    m.conversationId = conversation;
    m.sender = i % 2 ? MessageSender::user : MessageSender::agent;
    m.type = MessageType::text;
    m.content.text = u"A message of ordinary length, number "_s + QString::number(i);
    // Each row is dated 1,000,000 units after the one before it, so a higher number always sorts
    // later.
    m.createdAt = ChatDateTime{(1'760'000'000'000LL + i * 1000LL) * 1000, true};
    return m;
}

// The upper bound is left out: rows(30, 60) gives m30 to m59, thirty messages.
QList<ChatMessage> rows(int from, int to)
{
    QList<ChatMessage> out;
    for (int i = from; i < to; ++i)
        out.append(row(i));
    return out;
}

// A streamed part of the answer "a1", at the given revision.
ChatMessage streamedPart(qint64 revision, const QString &text)
{
    ChatMessage part;
    part.id = u"a1"_s;
    part.conversationId = u"c"_s;
    // The part id differs from the message id "a1", so a test can tell which of the two a row is
    // keyed by.
    part.agentStreamPartId = u"p1"_s;
    part.clientMessageId = u"p1"_s;
    part.streamRevision = revision;
    part.streamInsertionOrder = 1;
    part.rowKind = u"activity.assistant.streaming"_s;
    part.durability = u"activity"_s;
    part.isStreaming = true;
    part.phase = u"final_answer"_s;
    part.type = MessageType::text;
    part.content.text = text;
    // Lies 20,000,000,000 units past the base, as far as row 20,000 would. It therefore sorts
    // below the longest history used here, whose last row is number 9,999.
    part.createdAt = ChatDateTime{1'760'000'000'000LL * 1000 + 20'000'000'000LL, true};
    part.streamStartedAt = part.createdAt;
    return part;
}

// Reads the row ids in display order, which shows both the order and the key chosen for each
// message.
QStringList keysOf(const ChatRenderItemModel &m)
{
    QStringList keys;
    for (const auto &r : m.rows())
        keys << r.id;
    return keys;
}

// Counts the ways a model can report a change. Spies see only what is emitted after they are
// built, so tests create this once the starting rows are in place.
struct Signals {
    explicit Signals(QAbstractItemModel *m)
        : resets(m, &QAbstractItemModel::modelReset), inserts(m, &QAbstractItemModel::rowsInserted),
          removes(m, &QAbstractItemModel::rowsRemoved), moves(m, &QAbstractItemModel::rowsMoved),
          changes(m, &QAbstractItemModel::dataChanged)
    {}
    QSignalSpy resets, inserts, removes, moves, changes;
};

// The counts are signals, not rows: two neighbouring rows inserted together count as one insert.
struct SyncCase {
    const char *name;
    QStringList before;
    QStringList after;
    int inserts;
    int removes;
    int moves;
};

class KeyedSync : public ::testing::TestWithParam<SyncCase> {};

// The summary is derived from the id alone, so the same id always yields an equal row and a kept
// row has no reason to be reported as changed.
QList<PendingApproval> approvalsOf(const QStringList &ids)
{
    QList<PendingApproval> out;
    for (const QString &id : ids)
        out.append(PendingApproval{id, u"summary of "_s + id, u"c"_s, {}, {}, false});
    return out;
}

TEST_P(KeyedSync, ReachesTheNewOrderWithOneStepPerRunAndNoReset)
{
    ChatApprovalListModel model;
    // Checks the model's signals and indexes against each other during the update and aborts on
    // the first inconsistency, which the final order alone would not reveal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(approvalsOf(GetParam().before));
    // Attached between the two updates, so filling the model with the starting rows is not
    // counted.
    Signals s(&model);
    model.update(approvalsOf(GetParam().after));
    QStringList ids;
    for (const PendingApproval &a : model.rows())
        ids << a.id;
    EXPECT_EQ(ids, GetParam().after);
    EXPECT_EQ(s.resets.count(), 0);
    EXPECT_EQ(s.inserts.count(), GetParam().inserts);
    EXPECT_EQ(s.removes.count(), GetParam().removes);
    EXPECT_EQ(s.moves.count(), GetParam().moves);
    EXPECT_EQ(s.changes.count(), 0); // rows that stay are equal
    // Reads each row back through the model's roles, so the data a view would get must match the
    // new order as well.
    for (int i = 0; i < model.rowCount(); ++i)
        EXPECT_EQ(model.data(model.index(i), ChatApprovalListModel::SummaryRole).toString(),
                  u"summary of "_s + GetParam().after.at(i));
}

// In "reverse", moving c to the top of a b c gives c a b, and moving b above a gives c b a: two
// moves. In "removeMoveAndInsert", a and c are not neighbours and take two removals, leaving b d
// e; e then moves to the top and x is inserted after it, giving e x b d. "replaceAll" removes one
// run of two and inserts another. Case names become part of the test names, so they must be unique
// and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedSync,
    ::testing::Values(SyncCase{"append", {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s, u"c"_s}, 1, 0, 0},
                      SyncCase{"prepend", {u"b"_s, u"c"_s}, {u"a"_s, u"b"_s, u"c"_s}, 1, 0, 0},
                      SyncCase{"prependRun", {u"c"_s}, {u"a"_s, u"b"_s, u"c"_s}, 1, 0, 0},
                      SyncCase{"insertBetween", {u"a"_s, u"d"_s}, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 1, 0, 0},
                      SyncCase{"removeMiddle", {u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"c"_s}, 0, 1, 0},
                      SyncCase{"removeApart", {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"b"_s, u"d"_s}, 0, 2, 0},
                      SyncCase{"moveToTop", {u"a"_s, u"b"_s, u"c"_s}, {u"c"_s, u"a"_s, u"b"_s}, 0, 0, 1},
                      SyncCase{"swap", {u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}, 0, 0, 1},
                      SyncCase{"replaceAll", {u"a"_s, u"b"_s}, {u"x"_s, u"y"_s}, 1, 1, 0},
                      SyncCase{"empty", {u"a"_s, u"b"_s}, {}, 0, 1, 0},
                      SyncCase{"fromEmpty", {}, {u"a"_s, u"b"_s}, 1, 0, 0},
                      SyncCase{"same", {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}, 0, 0, 0},
                      SyncCase{"reverse", {u"a"_s, u"b"_s, u"c"_s}, {u"c"_s, u"b"_s, u"a"_s}, 0, 0, 2},
                      SyncCase{
                          "sameSizeOtherKey", {u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"x"_s, u"c"_s}, 1, 1, 0},
                      SyncCase{"removeMoveAndInsert",
                               {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                               {u"e"_s, u"x"_s, u"b"_s, u"d"_s},
                               1,
                               2,
                               1}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(ChatListModels, AChangedRowIsReplacedInPlaceWithOneDataChanged)
{
    ChatApprovalListModel model;
    model.update(approvalsOf({u"a"_s, u"b"_s}));
    Signals s(&model);
    auto next = approvalsOf({u"a"_s, u"b"_s});
    // The id stays the same and only the content differs, which must count as a change of the row
    // and not as a removal and an insertion.
    next[1].expired = true;
    model.update(next);
    ASSERT_EQ(s.changes.count(), 1);
    EXPECT_EQ(s.changes.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(s.inserts.count(), 0);
    EXPECT_TRUE(model.data(model.index(1), ChatApprovalListModel::ExpiredRole).toBool());
    EXPECT_EQ(model.data(model.index(1), ChatApprovalListModel::ApprovalIdRole).toString(), u"b"_s);
}

// The title is taken from the conversation's name without its outer spaces, else from its last
// message, else it is a fixed text. A row's two flags tell whether it is open and whether it is
// busy.
TEST(ChatListModels, ConversationsShowTheirTitleAndWhichIsOpenOrBusy)
{
    ChatConversationListModel model;
    Conversation named;
    named.id = u"c1"_s;
    named.conversationName = u"  Fares  "_s;
    Conversation preview;
    preview.id = u"c2"_s;
    preview.lastMessage = u"the last line"_s;
    Conversation blank;
    blank.id = u"c3"_s;
    Conversation twin = named; // the first of equal ids is listed
    twin.conversationName = u"Other"_s;
    const QList<Conversation> list{named, preview, blank, twin};
    // The second argument names the open conversation, the third lists the busy ones. Four
    // conversations go in and three rows come out, because "c1" occurs twice.
    model.update(list, u"c2"_s, {u"c3"_s});
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.rows().at(0), (ChatConversationListModel::Row{u"c1"_s, u"Fares"_s, false, false}));
    EXPECT_EQ(model.rows().at(1), (ChatConversationListModel::Row{u"c2"_s, u"the last line"_s, true, false}));
    EXPECT_EQ(model.rows().at(2),
              (ChatConversationListModel::Row{u"c3"_s, u"New conversation"_s, false, true}));

    // the same list with another conversation open changes those two rows only
    Signals s(&model);
    // The open mark moves from c2 to c1. The busy mark of c3 is passed again unchanged, so the
    // third row stays silent.
    model.update(list, u"c1"_s, {u"c3"_s});
    ASSERT_EQ(s.changes.count(), 2);
    EXPECT_EQ(s.changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(s.changes.at(1).at(0).toModelIndex().row(), 1);
}

// Sends whole chat states through a controller and watches the item model the controller keeps, so
// the tests cover the way from a state to the signals a view receives.
class TimelineSeam : public ::testing::Test {
protected:
    void publish(const ChatState &state) { controller.publish(ChatUiState::of(state, false, {})); }

    osvara::test::FakeChatController controller;
    // Refers to the controller's own model, so it must stay declared below the controller.
    ChatRenderItemModel &timeline = *controller.items();
};

TEST_F(TimelineSeam, AnOlderPageInsertsAboveInOneStepWithoutAReset)
{
    QAbstractItemModelTester tester(&timeline, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ChatState::Changes latest;
    latest.messages = rows(30, 60);
    const ChatState first = ChatState::initial(true, false).copyWith(latest);
    publish(first);
    ASSERT_EQ(timeline.count(), 30);
    Signals s(&timeline);
    ChatState::Changes older;
    // The list is built anew, with messages 30 to 59 equal to the ones already shown. That they
    // cause no dataChanged shows that rows are compared by content.
    older.messages = rows(0, 60);
    publish(first.copyWith(older));
    ASSERT_EQ(s.inserts.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, both included: 0 to 29 is
    // the whole older page of thirty.
    EXPECT_EQ(s.inserts.at(0).at(1).toInt(), 0);
    EXPECT_EQ(s.inserts.at(0).at(2).toInt(), 29);
    EXPECT_EQ(s.resets.count(), 0);
    EXPECT_EQ(s.removes.count(), 0);
    EXPECT_EQ(s.moves.count(), 0);
    EXPECT_EQ(s.changes.count(), 0);
    EXPECT_EQ(keysOf(timeline).first(), u"m0"_s);
    EXPECT_EQ(keysOf(timeline).last(), u"m59"_s);
}

TEST_F(TimelineSeam, RowsShowTheirRoles)
{
    ChatMessage user = row(1);
    user.status = MessageStatus::failed;
    ChatAttachmentPayloadDto file;
    // The attachment has nothing but an address; the title expected below, "report.pdf", is the
    // last segment of its path.
    file.url = u"https://files.example.com/u/report.pdf"_s;
    user.content.attachmentItems = {file};
    ChatMessage notice = row(2);
    notice.type = MessageType::notify;
    ChatMessage unkeyed = row(3);
    // An id made of spaces counts as missing. The row is then keyed by the client's id, and its
    // message id is given as empty rather than as spaces.
    unkeyed.id = u"  "_s;
    unkeyed.clientMessageId = u"client-3"_s;
    ChatState::Changes c;
    c.messages = QList<ChatMessage>{user, notice, unkeyed};
    c.activityMessages = QList<ChatMessage>{streamedPart(1, u"Option"_s)};
    publish(ChatState::initial(true, false).copyWith(c));
    // a streamed answer is keyed by its stream part
    ASSERT_EQ(keysOf(timeline), (QStringList{u"m1"_s, u"m2"_s, u"client-3"_s, u"p1"_s}));
    const auto at = [&](int i, ChatRenderItemModel::Role role) {
        return timeline.data(timeline.index(i), role);
    };
    EXPECT_EQ(at(0, ChatRenderItemModel::KindRole).toInt(), RenderItemKind::User);
    EXPECT_TRUE(at(0, ChatRenderItemModel::FailedRole).toBool());
    const QVariantList files = at(0, ChatRenderItemModel::AttachmentsRole).toList();
    ASSERT_EQ(files.size(), 1);
    const auto entry = files.at(0).value<AttachmentEntryValue>();
    EXPECT_EQ(entry.title(), u"report.pdf"_s);
    EXPECT_EQ(entry.source(), u"https://files.example.com/u/report.pdf"_s);
    // A notice has no sender kind of its own: it is an agent's message, so it is an assistant row
    // told apart by its variant.
    EXPECT_EQ(at(1, ChatRenderItemModel::KindRole).toInt(), RenderItemKind::Assistant);
    EXPECT_EQ(at(1, ChatRenderItemModel::VariantRole).toInt(), RenderItemVariant::Notice);
    EXPECT_FALSE(at(1, ChatRenderItemModel::FailedRole).toBool());
    EXPECT_EQ(at(2, ChatRenderItemModel::KindRole).toInt(), RenderItemKind::User);
    EXPECT_FALSE(at(2, ChatRenderItemModel::IsStreamingRole).toBool());
    EXPECT_EQ(at(2, ChatRenderItemModel::MessageIdRole).toString(), QString());
    EXPECT_TRUE(at(3, ChatRenderItemModel::IsStreamingRole).toBool());
    EXPECT_EQ(at(3, ChatRenderItemModel::TextRole).toString(), u"Option"_s);
    // The row's key is the stream part "p1", while this role still gives the id of the message
    // itself.
    EXPECT_EQ(at(3, ChatRenderItemModel::MessageIdRole).toString(), u"a1"_s);
}

TEST_F(TimelineSeam, AStateThatSharesItsListsTouchesNoModel)
{
    ChatState::Changes c;
    c.messages = rows(0, 10);
    c.activityMessages = QList<ChatMessage>{streamedPart(1, u"Option"_s)};
    const ChatState first = ChatState::initial(true, false).copyWith(c);
    publish(first);
    Signals s(&timeline);
    // Shows that the second state really was published; without this, silent models could just
    // mean that nothing arrived.
    QSignalSpy published(&controller, &ChatControllerBase::uiStateChanged);
    ChatState::Changes loading;
    loading.isLoadingConversations = true;
    // Derived from the first state with only the loading flag replaced, so the copy carries the
    // very same message lists.
    publish(first.copyWith(loading));
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(controller.uiState().loadingConversations);
    EXPECT_EQ(s.changes.count() + s.inserts.count() + s.removes.count() + s.moves.count() + s.resets.count(),
              0);
}

TEST_F(TimelineSeam, APromotedAnswerKeepsItsRow)
{
    ChatState::Changes streaming;
    streaming.messages = rows(0, 2);
    streaming.activityMessages = QList<ChatMessage>{streamedPart(4, u"The answer"_s)};
    const ChatState first = ChatState::initial(true, false).copyWith(streaming);
    publish(first);
    ASSERT_EQ(keysOf(timeline).last(), u"p1"_s);
    Signals s(&timeline);
    // A later revision of the same stream part, now finished and of the transcript kind. The
    // unchanged part id is what ties it to the row already on screen.
    ChatMessage final = streamedPart(5, u"The answer, whole"_s);
    final.rowKind = u"transcript.assistant"_s;
    final.isStreaming = false;
    ChatState::Changes promoted;
    promoted.messages = rows(0, 2) + QList<ChatMessage>{final};
    // Leaves the activity list in the same state in which it joins the messages. Spread over two
    // states, the answer would be in neither list in between and its row would be removed and
    // inserted again.
    promoted.activityMessages = QList<ChatMessage>();
    publish(first.copyWith(promoted));
    EXPECT_EQ(keysOf(timeline), (QStringList{u"m0"_s, u"m1"_s, u"p1"_s}));
    EXPECT_EQ(s.inserts.count() + s.removes.count() + s.moves.count() + s.resets.count(), 0);
    // The new text and the end of streaming arrive together as one change of row 2.
    ASSERT_EQ(s.changes.count(), 1);
    EXPECT_EQ(s.changes.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_FALSE(timeline.data(timeline.index(2), ChatRenderItemModel::IsStreamingRole).toBool());
}

// A streamed revision reports the roles it changed and no others, so the list's row rebinds
// nothing else and no view reads the whole answer but its Markdown view.
TEST_F(TimelineSeam, AStreamedRevisionReportsOnlyTheRolesItChanged)
{
    ChatState::Changes c;
    c.messages = rows(0, 2);
    c.activityMessages = QList<ChatMessage>{streamedPart(1, u"Option"_s)};
    const ChatState first = ChatState::initial(true, false).copyWith(c);
    publish(first);
    ASSERT_EQ(keysOf(timeline).last(), u"p1"_s);
    // Still valid at the end of the test, because no row is inserted, removed or moved in the
    // meantime.
    const QModelIndex answer = timeline.index(2);
    Signals s(&timeline);
    // Every state is derived from `first`, so the ordinary messages stay shared and two states in
    // a row differ in the streamed part alone.
    const auto stream = [&](qint64 revision, const QString &text, bool streaming) {
        ChatMessage part = streamedPart(revision, text);
        part.isStreaming = streaming;
        ChatState::Changes next;
        next.activityMessages = QList<ChatMessage>{part};
        publish(first.copyWith(next));
    };
    stream(2, u"Option A"_s, true);
    stream(3, u"Option A costs 40"_s, true);
    // The text is the same as in the step before and only the streaming flag falls, so this step
    // must report that flag and not the text.
    stream(4, u"Option A costs 40"_s, false);
    ASSERT_EQ(s.changes.count(), 3);
    for (const QList<QVariant> &change : std::as_const(s.changes)) {
        // Arguments 0 and 1 of dataChanged are the first and last changed index; both at row 2
        // means that no neighbour was included.
        EXPECT_EQ(change.at(0).toModelIndex().row(), 2);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 2);
    }
    // Argument 2 lists the changed roles. The revision number rose as well, but shows up in no
    // role. Whether the row has text is not reported either, since it had some from the start.
    EXPECT_EQ(s.changes.at(0).at(2).value<QList<int>>(), QList<int>{ChatRenderItemModel::TextRole});
    EXPECT_EQ(s.changes.at(1).at(2).value<QList<int>>(), QList<int>{ChatRenderItemModel::TextRole});
    EXPECT_EQ(s.changes.at(2).at(2).value<QList<int>>(), QList<int>{ChatRenderItemModel::IsStreamingRole});
    EXPECT_EQ(timeline.data(answer, ChatRenderItemModel::TextRole).toString(), u"Option A costs 40"_s);
    EXPECT_TRUE(timeline.data(answer, ChatRenderItemModel::HasTextRole).toBool());
    EXPECT_EQ(timeline.data(answer, ChatRenderItemModel::UserTextRole).toString(), QString());
}

struct TextRolesCase {
    const char *name;
    MessageSender sender;
    std::optional<MessageType> type;
    QString text;
    bool hasText;
    QString userText;
};

// Takes the parameter through the interface class because TimelineSeam already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class TimelineTextRoles : public TimelineSeam, public ::testing::WithParamInterface<TextRolesCase> {};

// Whether a row has text, and the text only a user's row carries to its view.
TEST_P(TimelineTextRoles, TellWhetherARowHasTextAndGiveTheUsersTextAlone)
{
    // Any valid row would do as a start, since the sender, type and text are all replaced by the
    // case.
    ChatMessage m = row(2);
    m.sender = GetParam().sender;
    m.type = GetParam().type;
    m.content.text = GetParam().text;
    ChatState::Changes c;
    c.messages = QList<ChatMessage>{m};
    publish(ChatState::initial(true, false).copyWith(c));
    ASSERT_EQ(timeline.count(), 1);
    const QModelIndex at = timeline.index(0);
    EXPECT_EQ(timeline.data(at, ChatRenderItemModel::HasTextRole).toBool(), GetParam().hasText);
    // Ties the two roles together: a view that asks only whether there is text must get the same
    // answer as one that reads the text.
    EXPECT_EQ(timeline.data(at, ChatRenderItemModel::HasTextRole).toBool(),
              !timeline.data(at, ChatRenderItemModel::TextRole).toString().isEmpty());
    EXPECT_EQ(timeline.data(at, ChatRenderItemModel::UserTextRole).toString(), GetParam().userText);
}

// Text is trimmed before it is judged: "  Fix it \n" becomes "Fix it", and a text of blanks counts
// as none. Agent rows give an empty user text even when they have text. In the last case a
// scheduled result's marker with nothing after it still counts as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineTextRoles,
    ::testing::Values(
        TextRolesCase{"userText", MessageSender::user, MessageType::text, u"  Fix it \n"_s, true,
                      u"Fix it"_s},
        TextRolesCase{"userBlank", MessageSender::user, MessageType::text, u" \n "_s, false, QString()},
        TextRolesCase{"answer", MessageSender::agent, MessageType::text, u"\nDone.\n"_s, true, QString()},
        TextRolesCase{"answerBlank", MessageSender::agent, MessageType::text, u"\t \n"_s, false, QString()},
        TextRolesCase{"summary", MessageSender::agent, MessageType::compaction, u"Earlier: a fix"_s, true,
                      QString()},
        TextRolesCase{"scheduledWithoutBody", MessageSender::agent, MessageType::text,
                      keys::scheduledResultMarker + u" "_s, true, QString()}),
    [](const auto &p) { return std::string(p.param.name); });

// `shape` is a plain function pointer, so a case can use either a named function or a lambda that
// captures nothing.
struct VariantCase {
    const char *name;
    void (*shape)(ChatMessage &);
    RenderItemVariant::Value variant;
};

class AssistantVariants : public ::testing::TestWithParam<VariantCase> {};

// The first matching rule names the parts an assistant row's bubble shows.
TEST_P(AssistantVariants, NameTheBubblesParts)
{
    // Starts from an ordinary agent text message, which the "answer" case leaves untouched to get
    // the default variant.
    ChatMessage m = row(2);
    GetParam().shape(m);
    EXPECT_EQ(ChatRenderItemModel::variantOf(m), GetParam().variant);
}

// Writes the marker followed by a readable JSON header, the form that yields the ScheduledResult
// variant. Other cases reuse it to show which rule wins when two apply.
void scheduledResult(ChatMessage &m)
{
    m.content.text = keys::scheduledResultMarker + uR"({"status":"succeeded","title":"Nightly"})"_s;
}

// Several cases match more than one rule and so fix the order. An interactive request wins over a
// scheduled result, and a scheduled marker wins over the thinking type.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssistantVariants,
    ::testing::Values(VariantCase{"answer", [](ChatMessage &) {}, RenderItemVariant::Default},
                      VariantCase{"interactive",
                                  [](ChatMessage &m) {
                                      m.agentType = u"tool_ask"_s;
                                      m.metadata =
                                          MessageMetadata{.interactiveRequest = InteractiveRequestData{}};
                                      // Adds a valid scheduled result on top of the request, so
                                      // the case fails if the scheduled rule is asked first.
                                      scheduledResult(m);
                                  },
                                  RenderItemVariant::Interactive},
                      VariantCase{"scheduledResult", scheduledResult, RenderItemVariant::ScheduledResult},
                      VariantCase{"scheduledUnreadable",
                                  [](ChatMessage &m) {
                                      // The marker is there but the header cannot be parsed, so
                                      // the row remains a scheduled one without becoming a
                                      // readable result.
                                      m.content.text = keys::scheduledResultMarker + u"{not json\nBody"_s;
                                  },
                                  RenderItemVariant::Scheduled},
                      VariantCase{"thinkingWithMarker",
                                  [](ChatMessage &m) {
                                      // A header that would be readable in a text message gives
                                      // only the plain Scheduled variant once the type is
                                      // thinking.
                                      scheduledResult(m);
                                      m.type = MessageType::thinking;
                                  },
                                  RenderItemVariant::Scheduled},
                      VariantCase{"thinking", [](ChatMessage &m) { m.type = MessageType::thinking; },
                                  RenderItemVariant::Thinking},
                      VariantCase{"toolNotice",
                                  [](ChatMessage &m) {
                                      m.type = MessageType::notify;
                                      // The spaces and capitals are deliberate: the event must
                                      // still be recognised as a tool event.
                                      m.content.metadata.insert(u"eventType"_s, u" Tool.Finished "_s);
                                  },
                                  RenderItemVariant::ToolNotice},
                      VariantCase{"notice",
                                  [](ChatMessage &m) {
                                      m.type = MessageType::notify;
                                      // The same message type with an event that is not a tool's
                                      // falls through to the ordinary notice.
                                      m.content.metadata.insert(u"eventType"_s, u"work.build.started"_s);
                                  },
                                  RenderItemVariant::Notice},
                      VariantCase{"summary", [](ChatMessage &m) { m.type = MessageType::compaction; },
                                  RenderItemVariant::Summary}),
    [](const auto &p) { return std::string(p.param.name); });

// A running turn's commentary streams above its tool step, inside the turn's work group: the
// group keeps one entries model, whose commentary entry changes by its text alone; the running
// step's label gets its first line only.
TEST_F(TimelineSeam, AWorkGroupsEntriesChangeByTheirChangedRolesAlone)
{
    // Numbers 1, 2 and 4 fix both sender and order: the user's question first, then the agent's
    // commentary, then its tool step.
    ChatMessage question = row(1);
    ChatMessage note = row(2);
    note.id = u"note"_s;
    note.phase = u"commentary"_s;
    note.isStreaming = true;
    note.content.text = u"Looking"_s;
    ChatMessage tool = row(4);
    tool.id = u"t1"_s;
    tool.type = MessageType::notify;
    tool.rowKind = u"activity.tool"_s;
    tool.toolCallId = u"t1"_s;
    tool.content.metadata.insert(u"eventType"_s, u"work.build.started"_s);
    tool.content.text = u"Building the app\nwith every target and a long log below"_s;
    // Captures the messages by reference, so editing `note` and calling this again publishes the
    // edit. Each call builds its state from the initial one, so nothing is shared with the state
    // before and rows must be matched by content.
    const auto publishRows = [&] {
        ChatState::Changes c;
        c.messages = QList<ChatMessage>{question, note, tool};
        c.isAgentProcessing = true;
        publish(ChatState::initial(true, false).copyWith(c));
    };
    publishRows();
    // Three messages give two rows: the question, and one work group that takes in the commentary
    // and the tool step.
    ASSERT_EQ(timeline.count(), 2);
    const auto entriesAt = [&] {
        return qvariant_cast<WorkEntriesModel *>(
            timeline.data(timeline.index(1), ChatRenderItemModel::WorkEntriesRole));
    };
    // Kept for comparison after the next publish. A view binds to this object, so a replacement
    // would make it rebuild the whole group.
    WorkEntriesModel *entries = entriesAt();
    ASSERT_NE(entries, nullptr);
    QAbstractItemModelTester tester(entries, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(entries->count(), 2);
    EXPECT_EQ(entries->entries().at(0).text, u"Looking"_s);
    // Commentary carries its words as text and leaves the one-line label empty; the tool step
    // below has a label.
    EXPECT_EQ(entries->entries().at(0).line, QString());
    EXPECT_TRUE(entries->entries().at(1).section);
    // Here the line break in the message has become a space, and an ellipsis closes the label of
    // the running step.
    EXPECT_EQ(entries->entries().at(1).line, u"Building the app with every target and a long log below…"_s);

    Signals s(entries);
    note.content.text = u"Looking at the build"_s;
    publishRows();
    EXPECT_EQ(entriesAt(), entries); // the same model for the row's life
    ASSERT_EQ(s.changes.count(), 1);
    EXPECT_EQ(s.changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(s.changes.at(0).at(2).value<QList<int>>(), QList<int>{WorkEntriesModel::TextRole});
    EXPECT_EQ(entries->data(entries->index(0), WorkEntriesModel::TextRole).toString(),
              u"Looking at the build"_s);
    EXPECT_EQ(s.inserts.count() + s.removes.count() + s.moves.count() + s.resets.count(), 0);

    // The same revision again reports nothing.
    publishRows();
    // The spy is never cleared, so its count adds up over the test: still 1 here, and 2 after the
    // next edit.
    EXPECT_EQ(s.changes.count(), 1);

    // Commentary draws no icon: words in its text that name a step's icon change nothing but the text.
    note.content.text = u"Looking at the build. Let me read the log and search it for the failing edit"_s;
    publishRows();
    ASSERT_EQ(s.changes.count(), 2);
    EXPECT_EQ(s.changes.at(1).at(2).value<QList<int>>(), QList<int>{WorkEntriesModel::TextRole});
    // The commentary mentions reading, searching and editing, yet the icon role keeps its value,
    // which is why the change above lists the text alone.
    EXPECT_EQ(entries->data(entries->index(0), WorkEntriesModel::IconRole).toString(), u"command"_s);
}

TEST(WorkEntries, OneLineIsTheFirstLineUpTo512Characters)
{
    EXPECT_EQ(WorkEntriesModel::oneLine(u"Read config.yaml"_s), u"Read config.yaml"_s);
    EXPECT_EQ(WorkEntriesModel::oneLine(u"Ran it\nand more"_s), u"Ran it"_s);
    // A line of 600 characters is cut to the limit; the shorter ones above come back at full
    // length.
    EXPECT_EQ(WorkEntriesModel::oneLine(u"x"_s.repeated(600)).size(), 512);
    // A pair of surrogates is not cut in half.
    const QString emoji = QString(u"x"_s.repeated(511)) + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units, which makes 513 in all. A cut at 512 would keep only its
    // first half, so the result stops one short, at 511.
    EXPECT_EQ(WorkEntriesModel::oneLine(emoji), u"x"_s.repeated(511));
}

// Through the state store, as the runtime streams: a thousand revisions of one answer into the
// open 10,000-row conversation.
TEST(TimelineStreaming, AThousandRevisionsInALongConversationAreOneDataChangedEach)
{
    osvara::test::FakeChatController controller;
    osvara::chat::test::SessionHarness h;
    // The history goes through the store's own sorting and is in place before the conversation is
    // opened.
    h.collections.messagesByConversation.insert(u"c"_s,
                                                h.store.processor().sortUniqueMessages(rows(0, 10'000)));
    h.open(u"c"_s);
    // Publishes whatever the store holds at that moment. Called once after each revision, so the
    // count of signals can be compared with the count of revisions.
    const auto show = [&] { controller.publish(ChatUiState::of(h.state, false, {})); };
    show();
    // The first revision adds the answer's row. It is shown before the spies are attached, so the
    // insertion is not counted among the changes.
    h.store.upsertMessage(streamedPart(1, u"token "_s));
    show();
    ChatRenderItemModel &timeline = *controller.items();
    ASSERT_EQ(timeline.count(), 10'001);
    ASSERT_EQ(keysOf(timeline).last(), u"p1"_s);
    Signals s(&timeline);
    // Runs from 2 to 1,001, which is a thousand revisions after the first.
    for (int r = 2; r <= 1'001; ++r) {
        // The text is the word repeated r times, so it grows at every step and each revision has
        // something to report.
        h.store.upsertMessage(streamedPart(r, u"token "_s.repeated(r)));
        show();
    }
    EXPECT_EQ(s.changes.count(), 1'000);
    for (const QList<QVariant> &change : std::as_const(s.changes)) {
        // With 10,001 rows counted from 0, index 10,000 is the last one, where the answer stands.
        EXPECT_EQ(change.at(0).toModelIndex().row(), 10'000);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 10'000);
    }
    EXPECT_EQ(s.resets.count(), 0);
    EXPECT_EQ(s.inserts.count(), 0);
    EXPECT_EQ(s.removes.count(), 0);
    EXPECT_EQ(s.moves.count(), 0);
    EXPECT_EQ(timeline.data(timeline.index(10'000), ChatRenderItemModel::TextRole).toString(),
              u"token "_s.repeated(1'001).trimmed()); // the list draws the text trimmed
}

} // namespace
