/*
 * Feeds chat states to a fake controller and checks the history rows and Qt model signals that
 * come out. A test edits a ChatUiState, hands it over with publish or sets a search text, then
 * reads the sidebar model and in places the pane model. SignalShadow copies the key list once and
 * then follows signals, so a missing or wrong signal shows as a difference from the model's own
 * keys. Where the model reuses earlier work, a second controller given just the final state
 * supplies the expected rows.
 */
#include "fake_chat_controller.h"
#include "feature/chat/controller/history/conversation_history_rows.h"
#include "history_builders.h"

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::conversation;
using osvara::test::FakeChatController;
using osvara::test::folder;
using osvara::test::localTime;

namespace {

// Keys carry the kind and the id, as in "folder:f1", "hint:f2" or "conversation:c1", so comparing
// this one list checks which rows exist, what they are and their order.
QStringList keys(const ConversationHistoryRows &rows)
{
    QStringList out;
    for (const auto &r : rows.rows())
        out << r.key();
    return out;
}

// A small state with the awkward cases in it: a folder name with outer spaces, a folder with no
// name, a conversation whose name is not shown as its title, and an id used twice.
class HistoryRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.active = true;
        ui.conversationId = u"c2"_s;
        ui.busyConversationIds = {u"c3"_s};
        // The id c2 comes twice. The first one wins: the tests list "conversation:c2" once, and
        // its preview is "b", the last message of "Loose", not of "Dup".
        ui.conversations = {
            conversation("c1", "Marketing Plan", "f1"), conversation("c2", "Loose", nullptr, "a", "b"),
            conversation("c3", "conv_42", nullptr, "Fix API client"), conversation("c2", "Dup")};
        ui.folders = {folder("f1", " Launch "), folder("f2")};
        chat.publish(ui);
    }
    ConversationHistoryRows &rows() { return *chat.history()->sidebar(); }

    ChatUiState ui;
    FakeChatController chat;
};

TEST_F(HistoryRows, FoldersStartCollapsedAndOpenWithTheirHint)
{
    // Both folders are closed, so c1, which is in f1, has no row. Conversations outside folders
    // follow after the last folder.
    EXPECT_EQ(keys(rows()),
              (QStringList{u"folder:f1"_s, u"folder:f2"_s, u"conversation:c2"_s, u"conversation:c3"_s}));
    // Read before the toggles below, because they change the row list this refers to.
    const auto &f1 = rows().rows().at(0);
    EXPECT_EQ(f1.folderName(), u"Launch"_s);
    // One conversation gives the singular form, and it is counted although the folder is closed.
    EXPECT_EQ(f1.countText, u"1 conversation"_s);
    EXPECT_EQ(rows().rows().at(1).folderName(), u"Untitled folder"_s);
    EXPECT_EQ(rows().rows().at(1).icon(), WorkHistoryIconResolver::defaultPresentation());
    // Toggling goes through the history, not through one model, so a single call opens the folder
    // in both the sidebar and the pane.
    chat.history()->toggleFolder(u"f1"_s);
    chat.history()->toggleFolder(u"f2"_s);
    // An open folder puts its conversations right under its own row. The folder f2 has none, so a
    // hint row keyed by the folder's id takes their place.
    EXPECT_EQ(keys(rows()), (QStringList{u"folder:f1"_s, u"conversation:c1"_s, u"folder:f2"_s, u"hint:f2"_s,
                                         u"conversation:c2"_s, u"conversation:c3"_s}));
    EXPECT_EQ(keys(*chat.history()->pane()), keys(rows()));
}

TEST_F(HistoryRows, RowsCarrySelectionWorkTitlesAndIcons)
{
    // With both folders closed the rows are f1, f2, c2, c3, so index 2 is c2, the open
    // conversation, and index 3 is c3, the busy one.
    const auto &loose = rows().rows().at(2);
    EXPECT_TRUE(loose.selected());
    EXPECT_FALSE(loose.working());
    EXPECT_EQ(loose.preview(), u"b"_s);
    // Sections count apart from the list as a whole: c2 is third in the list but first among the
    // rows outside folders.
    EXPECT_TRUE(loose.firstInSection);
    const auto &work = rows().rows().at(3);
    EXPECT_TRUE(work.working());
    // The name "conv_42" is passed over and the first message becomes the title.
    EXPECT_EQ(work.title(), u"Fix API client"_s);
    // Position 1 is the second rule, the same one the icon table expects for the text "Fix API
    // client".
    EXPECT_EQ(work.icon(), WorkHistoryIconResolver::rules().at(1).presentation);
    EXPECT_TRUE(work.lastInSection);
}

TEST_F(HistoryRows, SearchHighlightsAndMovesRowsByKey)
{
    // With f1 open, c1 already has a row before the search, and the list holds five rows: f1, c1,
    // f2, c2, c3.
    chat.history()->toggleFolder(u"f1"_s);
    // The spies start after the toggle, so the row it inserts does not enter their counts.
    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    rows().setSearchText(u"plan"_s);
    // The folder f1 stays although "Launch" does not contain the text, because a conversation
    // inside it matches.
    EXPECT_EQ(keys(rows()), (QStringList{u"folder:f1"_s, u"conversation:c1"_s}));
    const auto &match = rows().rows().at(1);
    // The title is cut in three around the hit and keeps its own capitals: "Marketing Plan"
    // searched for "plan" gives "Marketing ", "Plan" and an empty rest.
    EXPECT_EQ(match.titleBefore(), u"Marketing "_s);
    EXPECT_EQ(match.titleMatch(), u"Plan"_s);
    EXPECT_EQ(match.titleAfter(), QString());
    // Rows that no longer match have to leave through rowsRemoved. A reset would make a view drop
    // all its delegates.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(removed.count(), 0);
    EXPECT_EQ(rows().view(), HistoryView::List);
    EXPECT_EQ(keys(*chat.history()->pane()).size(), 5); // the pane keeps its own search
    rows().setSearchText(u"nothing at all"_s);
    // The state still has conversations, so an empty result reads as NoMatch and not as NoWork.
    EXPECT_EQ(rows().view(), HistoryView::NoMatch);
    EXPECT_EQ(rows().count(), 0);
}

TEST_F(HistoryRows, EmptyAndLoadingViews)
{
    ChatUiState empty;
    empty.active = true;
    // This replaces the filled state from SetUp, so the old rows must go as well.
    chat.publish(empty);
    EXPECT_EQ(rows().view(), HistoryView::NoWork);
    // The same empty lists read differently while loading is on: Loading takes precedence over
    // NoWork.
    empty.loadingConversations = true;
    chat.publish(empty);
    EXPECT_EQ(rows().view(), HistoryView::Loading);
}

TEST_F(HistoryRows, ConversationsWithoutIdsStillShow)
{
    // Missing ids are not duplicates of each other: both conversations keep a row, unlike the
    // repeated c2 of the fixture. They also stay outside the folder that has no id, since they are
    // visible while it is closed.
    ui.conversations = {conversation(nullptr), conversation(nullptr, "Named")};
    ui.folders = {folder(nullptr, "Nameless id")};
    chat.publish(ui);
    // Stops the test here on a wrong count, because the at() calls below need three rows.
    ASSERT_EQ(rows().count(), 3);
    EXPECT_EQ(rows().rows().at(1).title(), u"Untitled work"_s);
    EXPECT_EQ(rows().rows().at(2).title(), u"Named"_s);
    EXPECT_TRUE(rows().rows().at(0).collapsed());
}

// Follows a rows model through its signals alone: the keys a view holding delegates would show,
// and what it was told.
class SignalShadow {
public:
    // Takes the keys once; after that the signals alone change them, so build the shadow right
    // before the step under test. The connections end with the model, not with the shadow, so the
    // model must not send these signals once the shadow is gone.
    explicit SignalShadow(ConversationHistoryRows &rows) : shown(keys(rows))
    {
        // Asks through data() and KeyRole, the way a view does, so the role is tested along with
        // the signals.
        const auto keyAt = [&rows](int i) {
            return rows.data(rows.index(i), ConversationHistoryRows::KeyRole).toString();
        };
        QObject::connect(&rows, &QAbstractItemModel::modelReset, &rows, [this] { ++resets; });
        // Counted as a reset because a layout change does not say which rows went where, and the
        // key list could not follow it.
        QObject::connect(&rows, &QAbstractItemModel::layoutChanged, &rows, [this] { ++resets; });
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, &rows,
                         [this, keyAt](const QModelIndex &, int first, int last) {
                             ++inserts;
                             // Both ends are included. Going upwards keeps each index right: for
                             // rows 2 to 3, the key put in at 2 is in place before the one at 3.
                             for (int i = first; i <= last; ++i)
                                 shown.insert(i, keyAt(i));
                         });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, &rows,
                         [this](const QModelIndex &, int first, int last) {
                             ++removes;
                             // The range includes its last row, so rows 2 to 4 are 3 keys.
                             shown.remove(first, last - first + 1);
                         });
        QObject::connect(&rows, &QAbstractItemModel::rowsMoved, &rows,
                         [this](const QModelIndex &, int start, int end, const QModelIndex &, int row) {
                             ++moves;
                             // The step below moves a single key, so a block of several rows fails
                             // here and leaves the list as it was.
                             ASSERT_EQ(start, end);
                             // Qt gives the target as counted before the row is taken out, while
                             // QList::move wants the final index. Moving row 1 to target 4 ends at
                             // 3; moving row 11 to target 1 ends at 1.
                             shown.move(start, row > start ? row - 1 : row);
                         });
        QObject::connect(&rows, &QAbstractItemModel::dataChanged, &rows,
                         [this, keyAt](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &changed) {
                             ++changes;
                             // Adds up rows, not signals: a change from row 3 to row 5 adds 3 here
                             // and 1 to changes. A row named in two signals counts twice.
                             changedRows += bottomRight.row() - topLeft.row() + 1;
                             // In Qt an empty role list means that all roles may have changed,
                             // which would make a view read everything again.
                             EXPECT_FALSE(changed.isEmpty()) << "a change names its roles";
                             for (int role : changed)
                                 roles.insert(role);
                             // Checked while the signal is being handled, so inserts, removes and
                             // moves must have been announced before a change names rows by their
                             // new positions.
                             for (int i = topLeft.row(); i <= bottomRight.row(); ++i)
                                 EXPECT_EQ(shown.value(i), keyAt(i)) << "a change reaches the row it names";
                         });
    }
    // Forgets the counts and roles but keeps the keys, which must go on following the model from
    // one step to the next.
    void clear()
    {
        resets = inserts = removes = moves = changes = changedRows = 0;
        roles.clear();
    }

    QStringList shown;
    int resets = 0, inserts = 0, removes = 0, moves = 0, changes = 0, changedRows = 0;
    QSet<int> roles;
};

// Sixty conversations in three folders (two open) and outside them, topics in turn.
class HistorySignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const char *topics[] = {"Marketing plan", "Landing page", "Sunday cooking"};
        ui.active = true;
        ui.folders = {folder("f0", "Launch"), folder("f1", "Trips"), folder("f2", "Kitchen")};
        // Topics go by i % 3 and folders by i % 4, with remainder 3 left outside. So c7 is
        // "Landing page 7", outside the folders, and 70 minutes old. Each folder gets 15
        // conversations, as does the outside group.
        for (int i = 0; i < 60; ++i) {
            const QByteArray id = "c" + QByteArray::number(i);
            const QByteArray name = QByteArray(topics[i % 3]) + ' ' + QByteArray::number(i);
            const QByteArray folderId = "f" + QByteArray::number(i % 4);
            Conversation c = conversation(id.constData(), name.constData(),
                                          i % 4 == 3 ? nullptr : folderId.constData(), nullptr, "Answer");
            // Each conversation is ten minutes older than the one before it, so the list starts
            // out newest first and c0 has the age zero.
            c.updatedAt = localTime(chat.now.addSecs(-i * 600));
            ui.conversations << c;
        }
        // c4 falls in f0, which is open, so the selected row is visible.
        ui.conversationId = u"c4"_s;
        // Opened by id before a state with these folders is published; the history has to remember
        // the ids until the folders arrive.
        chat.history()->toggleFolder(u"f0"_s);
        chat.history()->toggleFolder(u"f2"_s);
        chat.publish(ui);
    }
    ConversationHistoryRows &rows() { return *chat.history()->sidebar(); }

    ChatUiState ui;
    FakeChatController chat;
};

TEST_F(HistorySignals, SearchTypedAndErasedMovesRowsAndNamesTheChangedRoles)
{
    SignalShadow shadow(rows());
    const QString query = u"marketing plan 1"_s;
    // What a search may touch: the three pieces of the title, the count of a folder, and the
    // section edges, which shift when neighbours go.
    const QSet<int> searchRoles = {
        ConversationHistoryRows::TitleBeforeRole,    ConversationHistoryRows::TitleMatchRole,
        ConversationHistoryRows::TitleAfterRole,     ConversationHistoryRows::CountTextRole,
        ConversationHistoryRows::FirstInSectionRole, ConversationHistoryRows::LastInSectionRole};
    QList<QString> steps;
    // Sixteen steps forward, from "m" to the whole text, then sixteen back, ending with the empty
    // text that brings the full list back.
    for (qsizetype n = 1; n <= query.size(); ++n)
        steps << query.left(n);
    for (qsizetype n = query.size() - 1; n >= 0; --n)
        steps << query.left(n);
    for (const QString &step : steps) {
        shadow.clear();
        rows().setSearchText(step);
        SCOPED_TRACE(step.toStdString());
        EXPECT_EQ(shadow.shown, keys(rows()));
        EXPECT_EQ(shadow.resets, 0);
        // Tests for a subset, so a step that changes fewer roles, or none, passes too.
        EXPECT_TRUE(searchRoles.contains(shadow.roles)) << "a search changes no title, preview, age or icon";
        // This step comes twice: typed as the first letter, and reached again when "ma" loses its
        // last letter. Both must meet the counts.
        if (step == u"m"_s) {
            // The first letter lights a match in a third of the rows, next to each other in runs.
            EXPECT_GT(shadow.changedRows, 10);
            // Neighbouring rows have to share a signal; with one signal per row the two numbers
            // would be equal.
            EXPECT_LT(shadow.changes, shadow.changedRows);
        }
    }
    EXPECT_EQ(rows().rows().size(), shadow.shown.size());
}

// One edit to the published state and the exact set of roles it may signal. The name becomes part
// of the test's name, so it must be unique and made of characters GoogleTest accepts there.
struct StateChange {
    const char *name;
    std::function<void(ChatUiState &, FakeChatController &)> apply;
    QSet<int> roles;
};

// WithParamInterface adds just the parameter. TestWithParam would bring a second testing::Test
// base next to the one from HistorySignals.
class HistoryStateSignals : public HistorySignals, public ::testing::WithParamInterface<StateChange> {};

TEST_P(HistoryStateSignals, ChangesOnlyTheRowsAndRolesItTouches)
{
    // Built after SetUp has published the same state, so the signals it sees come from the edit
    // alone.
    SignalShadow shadow(rows());
    GetParam().apply(ui, chat);
    chat.publish(ui);
    EXPECT_EQ(shadow.shown, keys(rows()));
    // The counters cannot be negative, so a sum of zero means that each of them is zero.
    EXPECT_EQ(shadow.resets + shadow.inserts + shadow.removes + shadow.moves, 0);
    // Equality, not a subset: a role left out fails just as an extra one does.
    EXPECT_EQ(shadow.roles, GetParam().roles);
    EXPECT_GT(shadow.changes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryStateSignals,
    ::testing::Values(StateChange{"openAnother",
                                  [](ChatUiState &ui, FakeChatController &) { ui.conversationId = u"c8"_s; },
                                  {ConversationHistoryRows::SelectedRole}},
                      StateChange{"busy",
                                  [](ChatUiState &ui, FakeChatController &) {
                                      // c1 is in the closed folder f1 and has no row, so the
                                      // change shows on c3, which is outside the folders.
                                      ui.busyConversationIds = {u"c1"_s, u"c3"_s};
                                  },
                                  {ConversationHistoryRows::WorkingRole}},
                      StateChange{"clock",
                                  [](ChatUiState &ui, FakeChatController &chat) {
                                      // Any new state reads the clock again.
                                      chat.now = chat.now.addSecs(7200);
                                      // The busy flag of the state itself shows in no row, which
                                      // leaves the ages as the single thing that changes.
                                      ui.busy = true;
                                  },
                                  {ConversationHistoryRows::AgeRole}},
                      StateChange{"preview",
                                  [](ChatUiState &ui, FakeChatController &) {
                                      // The first conversation is c0, in the open folder f0. Its
                                      // time stays the same, so the row keeps its place.
                                      ui.conversations[0].lastMessage = u"Another answer"_s;
                                  },
                                  {ConversationHistoryRows::PreviewRole}}),
    [](const ::testing::TestParamInfo<StateChange> &p) { return std::string(p.param.name); });

TEST_F(HistorySignals, NewActivityMovesTheRowWithoutRemovingIt)
{
    SignalShadow shadow(rows());
    // Index and number agree here, so this is c40. It sits in the open folder f0 below c0, c4 and
    // so on up to c36, and passes these ten rows in one move.
    Conversation latest = ui.conversations.takeAt(40);
    latest.updatedAt = localTime(chat.now);
    ui.conversations.prepend(latest);
    chat.publish(ui);
    EXPECT_EQ(shadow.shown, keys(rows()));
    EXPECT_EQ(shadow.resets + shadow.inserts + shadow.removes, 0);
    EXPECT_EQ(shadow.moves, 1);
    // Asks for the age among the roles and not for it alone, since a move can also change which
    // rows are at a section's edge.
    EXPECT_TRUE(shadow.roles.contains(ConversationHistoryRows::AgeRole));
}

// A revision that changes nothing the lists show (a streamed answer's) leaves every row as it was
// built, until the clock reaches a moment at which a shown age reads otherwise.
TEST_F(HistorySignals, AStreamedRevisionKeepsTheRowsUntilAnAgeTurns)
{
    // Collects the addresses of the shared row parts. Equal addresses show that a part was kept,
    // where equal values could also come from one built again. The pointers are compared and not
    // followed.
    const auto parts = [](const ConversationHistoryRows &model) {
        QList<const ConversationHistoryRows::Fixed *> out;
        for (const auto &row : model.rows())
            out << row.fixed;
        return out;
    };
    ConversationHistoryRows &pane = *chat.history()->pane();
    const auto sidebarBefore = parts(rows());
    const auto paneBefore = parts(pane);
    SignalShadow shadow(rows());
    // c0 was active at the clock's reading: it reads "Now" for a minute.
    chat.now = chat.now.addSecs(59);
    // Each publish brings a state that differs from the last, so the rows are kept because nothing
    // they show has changed, not because the state is the same.
    ui.busy = true;
    ui.activityLabel = u"Writing"_s;
    chat.publish(ui);
    ui.activityLabel = u"Writing more"_s;
    chat.publish(ui);
    EXPECT_EQ(parts(rows()), sidebarBefore);
    EXPECT_EQ(parts(pane), paneBefore);
    EXPECT_EQ(shadow.changes, 0);

    // 59 and 1 make 60 seconds, the moment at which c0 goes from "Now" to "1m".
    chat.now = chat.now.addSecs(1);
    ui.activityLabel = u"Writing still"_s;
    chat.publish(ui);
    EXPECT_EQ(shadow.roles, QSet<int>{ConversationHistoryRows::AgeRole});
    const auto it = std::find_if(rows().rows().begin(), rows().rows().end(),
                                 [](const auto &row) { return row.conversationId() == u"c0"_s; });
    ASSERT_NE(it, rows().rows().end());
    EXPECT_EQ(it->age(), u"1m"_s);
}

// A change to the list makes again only the parts of the rows it changed; every other row keeps
// the part it had, and the rows equal those of a history built from the new state alone.
TEST_F(HistorySignals, AListChangeMakesOnlyThePartsOfTheRowsItChanged)
{
    const struct {
        const char *name;
        std::function<void(ChatUiState &, FakeChatController &)> apply;
        QStringList remade; // the keys whose parts are new; "*" for every conversation row
    } cases[] = {
        {"one conversation's preview",
         [](ChatUiState &s, FakeChatController &) { s.conversations[0].lastMessage = u"Another answer"_s; },
         {u"conversation:c0"_s}},
        {"a conversation moved to the top by new activity",
         [](ChatUiState &s, FakeChatController &c) {
             Conversation latest = s.conversations.takeAt(40);
             latest.updatedAt = localTime(c.now);
             s.conversations.prepend(latest);
         },
         {u"conversation:c40"_s}},
        {"another conversation opened",
         [](ChatUiState &s, FakeChatController &) { s.conversationId = u"c8"_s; },
         {u"conversation:c4"_s, u"conversation:c8"_s}},
        {"another conversation working",
         [](ChatUiState &s, FakeChatController &) { s.busyConversationIds = {u"c5"_s}; },
         {u"conversation:c5"_s}},
        {"a folder renamed",
         [](ChatUiState &s, FakeChatController &) { s.folders[1].name = u"Journeys"_s; },
         {u"folder:f1"_s}},
        {"a conversation gone and the clock past every age",
         [](ChatUiState &s, FakeChatController &c) {
             s.conversations.removeAt(7);
             c.now = c.now.addSecs(7200);
         },
         {u"*"_s}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Works on a copy, so the edits of one case do not reach the next.
        ChatUiState state = ui;
        FakeChatController built;
        built.history()->toggleFolder(u"f0"_s);
        built.history()->toggleFolder(u"f2"_s);
        built.publish(state);
        const QList<ConversationHistoryRows *> models = {built.history()->sidebar(), built.history()->pane()};
        // One map for each model, from row key to the part it had before the edit. Looking up by
        // key lets a moved row still find its earlier part.
        QList<QHash<QString, const ConversationHistoryRows::Fixed *>> before(models.size());
        for (qsizetype m = 0; m < models.size(); ++m)
            for (const auto &row : models.at(m)->rows())
                before[m].insert(row.key(), row.fixed);
        // Receives the controller too, because some cases set its clock, which is read at the next
        // publish.
        k.apply(state, built);
        built.publish(state);
        FakeChatController fresh;
        // Ages depend on the clock, so the comparison needs the same reading in both controllers.
        fresh.now = built.now;
        fresh.history()->toggleFolder(u"f0"_s);
        fresh.history()->toggleFolder(u"f2"_s);
        fresh.publish(state);
        const QList<ConversationHistoryRows *> expected = {fresh.history()->sidebar(),
                                                           fresh.history()->pane()};
        for (qsizetype m = 0; m < models.size(); ++m) {
            EXPECT_EQ(keys(*models.at(m)), keys(*expected.at(m)));
            EXPECT_EQ(models.at(m)->rows(), expected.at(m)->rows());
            for (const auto &row : models.at(m)->rows()) {
                if (!before.at(m).contains(row.key()))
                    continue;
                const bool remade =
                    k.remade.contains(row.key()) || (k.remade == QStringList{u"*"_s} &&
                                                     row.kind() == ConversationHistoryRows::ConversationKind);
                // Works both ways: a row named in the case must have a new part, and a row not
                // named must still have the old one.
                EXPECT_EQ(before.at(m).value(row.key()) != row.fixed, remade) << row.key().toStdString();
            }
        }
    }
}

// A search typed, changed or erased step by step lists what the last text alone lists, whichever
// earlier matches it narrowed from.
struct SearchSteps {
    const char *name;
    // Set one after another on the same model. At least one is needed, as the last text is read
    // back for the comparison.
    std::vector<const char *> steps;
    // A conversation named "Marketing plan new" arrives before the last step.
    bool newStateBeforeLast = false;
};

class HistorySearchSteps : public HistorySignals, public ::testing::WithParamInterface<SearchSteps> {};

TEST_P(HistorySearchSteps, ListWhatTheLastTextAloneLists)
{
    const auto &steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        // The new conversation goes to the front and shifts the others by one, so matches found
        // for the earlier text cannot be used to narrow the last one.
        if (GetParam().newStateBeforeLast && i + 1 == steps.size()) {
            ui.conversations.prepend(conversation("c-new", "Marketing plan new", nullptr, nullptr, "Answer"));
            chat.publish(ui);
        }
        rows().setSearchText(QString::fromUtf8(steps[i]));
    }
    // The reference: this controller sees the final state and the last text, with no earlier
    // search to narrow from.
    FakeChatController fresh;
    fresh.history()->toggleFolder(u"f0"_s);
    fresh.history()->toggleFolder(u"f2"_s);
    fresh.publish(ui);
    fresh.history()->sidebar()->setSearchText(QString::fromUtf8(steps.back()));
    const ConversationHistoryRows &expected = *fresh.history()->sidebar();
    EXPECT_EQ(keys(rows()), keys(expected));
    ASSERT_EQ(rows().rows().size(), expected.rows().size());
    for (qsizetype i = 0; i < expected.rows().size(); ++i) {
        // Highlights and counts are not part of the keys, so they are compared on their own.
        EXPECT_EQ(rows().rows().at(i).titleMatch(), expected.rows().at(i).titleMatch()) << i;
        EXPECT_EQ(rows().rows().at(i).countText, expected.rows().at(i).countText) << i;
    }
}

// Narrowing holds when the new text contains the old: what matches "lan" also matches "an". It
// fails for "plan" followed by "lan", since "Landing page" matches the second but not the first,
// so those steps need a wider search again.
INSTANTIATE_TEST_SUITE_P(
    Steps, HistorySearchSteps,
    ::testing::Values(SearchSteps{"Typed", {"m", "ma", "mar", "marketing plan 1"}},
                      SearchSteps{"GrownAtTheFront", {"an", "lan", "plan"}},
                      SearchSteps{"NotContained", {"plan", "lan", "la"}},
                      SearchSteps{"Replaced", {"sun", "land"}},
                      SearchSteps{"ErasedAndTypedAgain", {"landing", "lan", "", "l", " LA "}},
                      SearchSteps{"Spaces", {"plan", "plan ", "plan 1"}},
                      SearchSteps{"NewStateBetweenLetters", {"mar", "mark"}, true},
                      SearchSteps{"NoMatchThenMore", {"zz", "zzz", "z"}}),
    [](const ::testing::TestParamInfo<SearchSteps> &p) { return std::string(p.param.name); });

} // namespace
