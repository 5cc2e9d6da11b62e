// The work history over a stand-in controller: the dense sidebar with folders, a working row and
// the selected row's "…", the search highlight, the pane's detailed rows, the empty states, the
// menus and dialogs, and a row dragged onto a folder; each state is also saved as a picture. The
// icon font holds a glyph for every code point the history draws.
#include "fake_chat_controller.h"
#include "feature/chat/controller/history/sidebar_context_menu_item.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "qml_test.h"
#include "shared/product_education_tip_gate.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// The path is relative to the directory the test binary runs in, and mkpath succeeds when the
// folder is already there, so each picture can be asked for without preparing anything first.
QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

// Builds one history entry. An empty name, folder or last message leaves its field unset instead
// of storing an empty string, so a conversation made without a folder counts as loose. The entry
// has three messages unless a test changes the count.
Conversation conversation(const QString &id, const QString &name, const QString &folder = {},
                          const QString &last = {}, qint64 minutesAgo = 5)
{
    Conversation c;
    c.id = id;
    if (!name.isEmpty())
        c.conversationName = name;
    if (!folder.isEmpty())
        c.folderId = folder;
    if (!last.isEmpty())
        c.lastMessage = last;
    c.messageCount = 3;
    // Ages count back from a fixed noon, 20 March 2026, so the labels that tests compare do not
    // depend on the day they run. For example, 90 minutes gives 10:30 that day, and 60 * 24 * 12 =
    // 17280 minutes gives noon on 8 March.
    const QDateTime at = QDateTime(QDate(2026, 3, 20), QTime(12, 0)).addSecs(-minutesAgo * 60);
    c.updatedAt = *ChatDateTime::fromMillisecondsSinceEpoch(at.toMSecsSinceEpoch(), false);
    return c;
}

ConversationFolder folder(const QString &id, const QString &name)
{
    ConversationFolder f;
    f.id = id;
    f.name = name;
    return f;
}

class ConversationHistoryViewTest : public test::QmlTest {
protected:
    // The shared starting state, newest first. It covers each case once: c1 lies in folder f2, c2
    // is the selected chat and the first loose one, c3 is working, and c4 has no last message and
    // is old enough to show a date. Folder f1 stays empty so that its hint can appear. Changing an
    // age, title or folder here breaks expectations in several tests.
    ChatUiState seeded() const
    {
        ChatUiState ui;
        ui.active = true;
        ui.conversationId = u"c2"_s;
        ui.busyConversationIds = {u"c3"_s};
        ui.conversations = {conversation(u"c1"_s, u"Travel budget"_s, u"f2"_s, u"Flights and hotels"_s, 30),
                            conversation(u"c2"_s, u"Marketing Plan"_s, {}, u"Draft the launch emails"_s, 90),
                            conversation(u"c3"_s, u"Fix API client"_s, {}, u"Retry on 502"_s, 60 * 26),
                            conversation(u"c4"_s, u"Sunday cooking"_s, {}, {}, 60 * 24 * 12)};
        ui.folders = {folder(u"f1"_s, u"Launch"_s), folder(u"f2"_s, u"Travel"_s)};
        return ui;
    }

    // Publishes the state first, so the view is built over a filled controller, then loads a small
    // host around ConversationHistory. The host passes organizer on and sets dense to its
    // opposite, so one flag picks the detailed pane (true) or the sidebar (false). Tests later
    // change searchText on the item answered here, and the binding carries it into the history;
    // signals and menuPoint are read from the item named "history" instead.
    QQuickItem *loadHistory(const ChatUiState &ui, bool organizer, const QString &search = {},
                            QSize size = {320, 560})
    {
        controller.publish(ui);
        const QByteArray qml = "import QtQuick\nimport Osvara.Chat\nimport Osvara.Chat.Controller\n"
                               "Rectangle { id: root; color: \"#101114\"\n"
                               "required property ChatControllerBase controller\n"
                               "property bool organizer: false\nproperty string searchText\n"
                               "ConversationHistory { objectName: \"history\"; anchors.fill: parent; "
                               "anchors.margins: 8; controller: root.controller; organizer: root.organizer; "
                               "dense: !root.organizer; searchText: root.searchText }\n}";
        // The cast makes the variant hold a ChatControllerBase pointer, the type the host's
        // required property declares. Without it fromValue would deduce the fake's own type.
        return load(qml,
                    {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))},
                     {u"organizer"_s, organizer},
                     {u"searchText"_s, search}},
                    size);
    }

    // The named item once the list has laid it out (waits a little for the next polish).
    QQuickItem *visual(const QString &name)
    {
        QQuickItem *found = nullptr;
        // The lambda stores what it finds as it tests it, so the last look is also the answer. An
        // item that never appears uses up the whole wait and gives null, which is why a check that
        // something is absent is slow here. Being found does not mean being visible: callers test
        // isVisible() themselves where it matters.
        test::waitFor([&] { return (found = findVisual(window().contentItem(), name)) != nullptr; }, 1000);
        return found;
    }
    // The dialog with this title is open and its opening transition has ended.
    bool dialogShown(const QString &title)
    {
        // The title alone is not enough, because it is already in place while the popup still
        // fades and scales in. Waiting for opacity and scale to reach 1 keeps later clicks on the
        // buttons' final places and the pictures free of half-drawn dialogs.
        return test::waitFor([&] {
            QQuickItem *t = findVisual(window().contentItem(), u"sidebarDialogTitle"_s);
            if (!t || !t->isVisible() || t->property("text").toString() != title)
                return false;
            // The item that carries the transition is two levels above the title. Another layer
            // between them in the dialog would make this look at the wrong item.
            QQuickItem *popup = t->parentItem() ? t->parentItem()->parentItem() : nullptr;
            return popup && qFuzzyCompare(popup->opacity(), 1.0) && qFuzzyCompare(popup->scale(), 1.0);
        });
    }
    // A closed dialog may have removed its title or merely hidden it, and both count as closed.
    // Tests wait for this before the next click on a row, so that the click does not meet a dialog
    // that is still leaving.
    bool dialogClosed()
    {
        return test::waitFor([&] {
            QQuickItem *d = findVisual(window().contentItem(), u"sidebarDialogTitle"_s);
            return !d || !d->isVisible();
        });
    }

    // Handles the events already queued, then runs the event loop again for a moment, so work that
    // those events posted in turn is also done before the test looks.
    void settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }

    // Clicks at a point given in the item's own coordinates. A negative x, the default, means the
    // centre. An argument of {} is the point (0, 0), so the calls that pass {} with the right
    // button press the item's top-left corner and not its middle.
    void clickAt(QQuickItem *item, QPointF at = {-1, -1}, Qt::MouseButton button = Qt::LeftButton)
    {
        // A fatal check in a helper ends only the helper. The calling test runs on after a null
        // item, so tests check a row themselves before they use it further.
        ASSERT_TRUE(item);
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(&window(), button, {}, item->mapToScene(at).toPoint());
        settle();
    }

    QStringList menuLabels()
    {
        QStringList out;
        for (QQuickItem *item : visualDescendants(window().contentItem(), QString()))
            if (item->objectName().startsWith(u"sidebar-menu-"_s) && item->isVisible())
                out << item->property("text").toString() + item->objectName();
        return out;
    }

    // GoogleTest builds a new fixture for each test, so the recorded calls and toasts start empty
    // and tests can compare the whole lists instead of searching in them.
    test::FakeChatController controller;
};

TEST_F(ConversationHistoryViewTest, DenseSidebarShowsFoldersSpinnerAndSelectedMore)
{
    QQuickItem *history = loadHistory(seeded(), false);
    // Folders start closed. This opens the empty f1 and leaves f2 closed, which gives the two
    // cases checked below: a hint for an open folder without work, and no row for c1 inside the
    // closed one.
    controller.history()->toggleFolder(u"f1"_s);
    settle();
    ASSERT_TRUE(history);
    EXPECT_TRUE(visual(u"folder-section-f1"_s));
    EXPECT_TRUE(visual(u"folder-hint-f1"_s)) << "the open empty folder shows its hint";
    EXPECT_FALSE(visual(u"conversation-row-c1"_s)) << "the collapsed folder hides its rows";
    QQuickItem *working = visual(u"conversation-row-c3"_s);
    ASSERT_TRUE(working);
    EXPECT_TRUE(findVisual(working, u"workSpinner"_s)->isVisible());
    QQuickItem *open = visual(u"conversation-row-c2"_s);
    // Both rows hold the button, and only its visibility differs: it shows on c2, the selected
    // conversation, and stays hidden on c3. The spinner check above reads visibility for the same
    // reason.
    EXPECT_TRUE(findVisual(open, u"conversationMore"_s)->isVisible());
    EXPECT_FALSE(findVisual(working, u"conversationMore"_s)->isVisible());
    EXPECT_TRUE(screenshot(screenshotPath(u"history-sidebar"_s)));
}

TEST_F(ConversationHistoryViewTest, SearchHighlightsTheMatch)
{
    QQuickItem *history = loadHistory(seeded(), false, u"plan"_s);
    ASSERT_TRUE(history);
    settle();
    QQuickItem *row = visual(u"conversation-row-c2"_s);
    ASSERT_TRUE(row);
    // The search is typed in lower case and the match shows as "Plan", so matching ignores case
    // and the highlighted part keeps the title's own spelling.
    EXPECT_EQ(findVisual(row, u"conversationTitleMatchText"_s)->property("text").toString(), u"Plan"_s);
    EXPECT_FALSE(visual(u"conversation-row-c3"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"history-search-plan"_s)));
    history->setProperty("searchText", u"no such work"_s); // the host's text
    settle();
    EXPECT_EQ(visual(u"conversationHistoryEmptyTitle"_s)->property("text").toString(), u"No matching work"_s);
    // The button exists in this empty state but is hidden, since a search without results is not
    // an empty history. The same title item reads "No work yet" when there is no work, and there
    // the button is clicked.
    EXPECT_FALSE(visual(u"startNewWorkButton"_s)->isVisible());
    EXPECT_TRUE(screenshot(screenshotPath(u"history-no-match"_s)));
}

TEST_F(ConversationHistoryViewTest, PaneShowsDetailedRows)
{
    // The folder is opened before any state with folders is published. The controller keeps the
    // open state by id, so it is in force when f2 arrives and c1 is listed from the first layout.
    controller.history()->toggleFolder(u"f2"_s);
    QQuickItem *history = loadHistory(seeded(), true, {}, {340, 600});
    ASSERT_TRUE(history);
    settle();
    QQuickItem *row = visual(u"conversation-row-c2"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(findVisual(row, u"conversationPreview"_s)->property("text").toString(),
              u"Draft the launch emails"_s);
    // The row is 90 minutes old and the label counts whole hours, so it reads "1h". The 12 days of
    // c4 are past the relative labels and give the date, "Mar 8".
    EXPECT_EQ(findVisual(row, u"conversationAge"_s)->property("text").toString(), u"1h"_s);
    EXPECT_TRUE(findVisual(row, u"conversationIconTile"_s)->isVisible());
    EXPECT_EQ(findVisual(visual(u"conversation-row-c4"_s), u"conversationAge"_s)->property("text").toString(),
              u"Mar 8"_s);
    EXPECT_TRUE(visual(u"conversation-row-c1"_s)) << "the open folder lists its row";
    EXPECT_TRUE(screenshot(screenshotPath(u"history-pane"_s)));
}

// A long title without a preview is cut short of its age: 8 apart, the age inside the row.
TEST_F(ConversationHistoryViewTest, ALongTitleKeepsItsGapBeforeTheAge)
{
    ChatUiState ui;
    ui.active = true;
    Conversation c = conversation(u"c9"_s, u"Plan the whole Lisbon trip with trains, hotels and a budget"_s);
    c.messageCount = 0; // no preview: the age stands beside the title
    ui.conversations = {c};
    QQuickItem *history = loadHistory(ui, true, {}, {340, 600});
    ASSERT_TRUE(history);
    settle();
    QQuickItem *row = visual(u"conversation-row-c9"_s);
    ASSERT_TRUE(row);
    QQuickItem *title = findVisual(row, u"conversationTitle"_s);
    QQuickItem *age = nullptr;
    // A row can hold more than one item with this name, one for each place the age may stand. The
    // loop takes the visible one, since a lookup by name alone could answer a hidden copy.
    for (QQuickItem *a : visualDescendants(row, u"conversationAge"_s))
        if (a->isVisible())
            age = a;
    ASSERT_TRUE(title && age);
    EXPECT_EQ(age->property("text").toString(), u"5m"_s);
    // Both edges are mapped into the row, because the title and the age may have different parents
    // and their own x values could not be compared. The half pixel allowed below covers fractional
    // layout positions.
    const qreal titleEnd = title->mapToItem(row, QPointF(title->width(), 0)).x();
    const qreal ageStart = age->mapToItem(row, QPointF(0, 0)).x();
    EXPECT_GE(ageStart - titleEnd, 8 - 0.5);
    EXPECT_LE(age->mapToItem(row, QPointF(age->width(), 0)).x(), row->width());
}

// A title longer than its row, searched for a word at its start, in its middle and past its end:
// the parts stand in order, each after the last, the last one cut short of the row's room; with
// the search erased the whole title shows again and no part of the match.
struct LongMatch {
    const char *name;
    const char *search;
    const char *shownMatch; // the match's text as drawn, empty when it lies past the room
};

class ConversationHistoryLongMatchTest : public ConversationHistoryViewTest,
                                         public ::testing::WithParamInterface<LongMatch> {};

// Walks the three parts from left to right and carries the right edge of the last one along. Each
// part has to start at or after that edge and end inside the room of the whole title, so an
// overlap, a wrong order or an overflow each fails on the part that causes it.
TEST_P(ConversationHistoryLongMatchTest, PartsStayInOrderInsideTheRow)
{
    ChatUiState ui;
    ui.active = true;
    ui.conversations = {
        conversation(u"c9"_s, u"Plan the whole Lisbon trip with trains, hotels and a budget"_s)};
    QQuickItem *history = loadHistory(ui, false, QString::fromUtf8(GetParam().search), {320, 400});
    ASSERT_TRUE(history);
    settle();
    QQuickItem *row = visual(u"conversation-row-c9"_s);
    ASSERT_TRUE(row);
    QQuickItem *title = findVisual(row, u"conversationTitle"_s);
    QQuickItem *matchText = findVisual(row, u"conversationTitleMatchText"_s);
    ASSERT_TRUE(title && matchText);
    EXPECT_FALSE(title->isVisible()) << "the parts stand in for the whole title";
    // The whole title is hidden during a search but still laid out, so its left and right edges
    // measure the room that the parts may use.
    const qreal roomEnd = title->mapToItem(row, QPointF(title->width(), 0)).x();
    qreal end = title->mapToItem(row, QPointF(0, 0)).x();
    QString shown;
    const QStringList parts = {u"conversationTitleBefore"_s, u"conversationTitleMatchText"_s,
                               u"conversationTitleAfter"_s};
    for (const QString &name : parts) {
        QQuickItem *part = findVisual(row, name);
        ASSERT_TRUE(part) << name.toStdString();
        // Parts without text or room are passed over. With "plan" nothing stands before the match.
        // With "budget" the match lies past the room and is skipped here, so shown stays empty, as
        // that case expects.
        if (!part->isVisible() || part->width() <= 0)
            continue;
        const qreal from = part->mapToItem(row, QPointF(0, 0)).x();
        EXPECT_GE(from, end - 0.5) << name.toStdString();
        end = from + part->width();
        EXPECT_LE(end, roomEnd + 0.5) << name.toStdString();
        if (name == parts.at(1))
            shown = part->property("text").toString();
    }
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().shownMatch));
    // The title is longer than its row, so the last visible part has to reach the end of the room.
    // A gap there would mean that a part was cut too early.
    EXPECT_GE(end, roomEnd - 1) << "the title fills its room";

    history->setProperty("searchText", QString());
    settle();
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(matchText->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Places, ConversationHistoryLongMatchTest,
                         ::testing::Values(LongMatch{"AtTheStart", "plan", "Plan"},
                                           LongMatch{"InTheMiddle", "lisbon", "Lisbon"},
                                           LongMatch{"PastTheRoom", "budget", ""}),
                         [](const ::testing::TestParamInfo<LongMatch> &p) {
                             // The name becomes part of the test's name, which GoogleTest limits
                             // to letters, digits and underscores and which has to differ between
                             // the cases.
                             return std::string(p.param.name);
                         });

TEST_F(ConversationHistoryViewTest, NoWorkOffersNewWork)
{
    ChatUiState empty;
    empty.active = true;
    QQuickItem *history = loadHistory(empty, true);
    ASSERT_TRUE(history);
    settle();
    EXPECT_EQ(visual(u"conversationHistoryEmptyTitle"_s)->property("text").toString(), u"No work yet"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"history-no-work"_s)));
    // The signal is declared in QML and has no C++ member to point at, so the spy takes it by its
    // text signature. It listens on the history itself, not on the host around it.
    QSignalSpy asked(find(u"history"_s), SIGNAL(newWorkRequested()));
    clickAt(visual(u"startNewWorkButton"_s));
    EXPECT_EQ(asked.count(), 1);
}

// One menu is taken through three actions in a row: rename, delete, move. Each waits for its toast
// before it reads the recorded call, and the first two also wait for their dialog to close before
// the next right click. The row pointer is kept throughout, so the test relies on the fake
// recording the delete without taking c2 out of the list.
TEST_F(ConversationHistoryViewTest, ConversationMenuRenamesMovesAndDeletes)
{
    loadHistory(seeded(), false, {}, {460, 560});
    settle();
    QQuickItem *row = visual(u"conversation-row-c2"_s);
    ASSERT_TRUE(row);
    clickAt(row, {}, Qt::RightButton);
    ASSERT_TRUE(test::waitFor([&] { return visual(u"sidebar-menu-rename"_s) != nullptr; }));
    EXPECT_TRUE(visual(u"sidebar-menu-move"_s));
    EXPECT_FALSE(visual(u"sidebar-menu-goal"_s)) << "the journey is off";
    EXPECT_TRUE(screenshot(screenshotPath(u"history-conversation-menu"_s)));

    clickAt(visual(u"sidebar-menu-rename"_s));
    ASSERT_TRUE(dialogShown(u"Rename conversation"_s));
    QQuickItem *field = visual(u"sidebarDialogField"_s);
    EXPECT_EQ(field->property("text").toString(), u"Marketing Plan"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"history-rename-dialog"_s)));
    // The spaces around the new name are there on purpose: the call recorded below holds "Launch
    // plan" without them, so the name is trimmed before it reaches the port.
    field->setProperty("text", u"  Launch plan "_s);
    clickAt(visual(u"sidebarDialogSave"_s));
    ASSERT_TRUE(test::waitFor([&] { return !controller.toasts.isEmpty(); }));
    // The whole list is compared, which also shows that the right click on the row did not open
    // the conversation: an "open:c2" would stand in front of the rename.
    EXPECT_EQ(controller.historyPort.calls, QStringList{u"rename:c2|Launch plan"_s});
    EXPECT_EQ(controller.toasts, QStringList{u"success:Conversation renamed."_s});
    ASSERT_TRUE(dialogClosed());

    clickAt(row, {}, Qt::RightButton);
    // An entry from the earlier menu may still be in the tree but hidden, so finding it does not
    // prove that the menu is open again. The wait also asks for visibility.
    ASSERT_TRUE(test::waitFor([&] {
        auto *d = visual(u"sidebar-menu-delete"_s);
        return d && d->isVisible();
    }));
    clickAt(visual(u"sidebar-menu-delete"_s));
    ASSERT_TRUE(dialogShown(u"Delete conversation?"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"history-delete-conversation"_s)));
    clickAt(visual(u"sidebarDialogDelete"_s));
    ASSERT_TRUE(test::waitFor([&] { return controller.toasts.size() == 2; }));
    EXPECT_EQ(controller.historyPort.calls.last(), u"delete:c2"_s);
    ASSERT_TRUE(dialogClosed());

    clickAt(row, {}, Qt::RightButton);
    ASSERT_TRUE(test::waitFor([&] {
        auto *d = visual(u"sidebar-menu-move"_s);
        return d && d->isVisible();
    }));
    // Choosing "move" does not run an action yet. It puts the list of folders in the menu's place,
    // and the move is recorded only when a folder is chosen there.
    clickAt(visual(u"sidebar-menu-move"_s));
    // The second entry below the first: the menu's column has laid out its new entries.
    ASSERT_TRUE(test::waitFor([&] {
        auto *first = visual(u"sidebar-menu-folder-f1"_s);
        auto *second = visual(u"sidebar-menu-folder-f2"_s);
        return first && second && first->isVisible() && second->y() > first->y();
    }));
    // This looks once with findVisual instead of waiting with visual. The entries of the two
    // folders are already laid out at this point, so an entry that is missing now is really
    // absent.
    EXPECT_FALSE(findVisual(window().contentItem(), u"sidebar-menu-folder-"_s))
        << "no \"No folder\" outside folders";
    clickAt(visual(u"sidebar-menu-folder-f1"_s));
    ASSERT_TRUE(test::waitFor([&] { return controller.toasts.size() == 3; }));
    EXPECT_EQ(controller.historyPort.calls.last(), u"move:c2|f1"_s);
    EXPECT_EQ(controller.toasts.last(), u"success:Work moved."_s);
}

struct EdgeWindow {
    const char *name;
    QSize size;
};

class HistoryMenuAtTheEdge : public ConversationHistoryViewTest,
                             public ::testing::WithParamInterface<EdgeWindow> {
protected:
    // Every shown entry of the open menu (one its list has not scrolled out of view) lies inside
    // the window; answers how many there are.
    int entriesInsideTheWindow()
    {
        // The comparisons below use the coordinates of the scene, where the window starts at (0,
        // 0). The list and its entries are mapped there first, since their own positions are
        // relative to their parents.
        const QRectF windowRect(0, 0, window().width(), window().height());
        QQuickItem *list = findVisual(window().contentItem(), u"sidebarContextMenuList"_s);
        EXPECT_TRUE(list);
        if (!list)
            return 0;
        const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        EXPECT_TRUE(windowRect.contains(view)) << view.x() << "," << view.y() << " " << view.height();
        int shown = 0;
        QList<QQuickItem *> items;
        // A lambda cannot name itself, so the recursion goes through a std::function captured by
        // reference. It gathers the list and everything below it, because the entries are not
        // direct children of the list but lie inside its content.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *from) {
            items << from;
            for (QQuickItem *child : from->childItems())
                collect(child);
        };
        collect(list);
        for (QQuickItem *item : items) {
            if (!item->objectName().startsWith(u"sidebar-menu-"_s) || !item->isVisible())
                continue;
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // An entry scrolled wholly out of the list's view is neither counted nor checked. This
            // lets the same helper serve the short menu and the long folder list, of which only a
            // part shows at a time.
            if (!r.intersects(view))
                continue;
            ++shown;
            // An entry at the list's edge shows only the part its list does not clip.
            EXPECT_TRUE(windowRect.contains(r.intersected(view)))
                << item->objectName().toStdString() << " at " << r.y();
        }
        return shown;
    }
};

// The last row's menu and its "Move to folder" list open inside the window, flipped above the
// pointer; a folder list taller than the window scrolls within it.
TEST_P(HistoryMenuAtTheEdge, LastRowMenuOpensInsideTheWindow)
{
    ChatUiState ui;
    ui.active = true;
    // Ages grow with the index, from 10 to 39 minutes, so c29 is the oldest conversation and
    // stands last in the list. That is the row whose menu has no room below it.
    for (int i = 0; i < 30; ++i)
        ui.conversations << conversation(u"c%1"_s.arg(i), u"Work %1"_s.arg(i), {}, {}, 10 + i);
    for (int i = 0; i < 24; ++i)
        ui.folders << folder(u"f%1"_s.arg(i), u"Folder %1"_s.arg(i));
    loadHistory(ui, false, {}, GetParam().size);
    settle();
    auto *list = find<QQuickItem>(u"conversationList"_s);
    ASSERT_TRUE(list);
    // The list is a QML ListView without a public C++ class, so its method is called by name
    // through the meta-object.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem *row = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        row = findVisual(window().contentItem(), u"conversation-row-c29"_s);
        // Finding the row is not enough, as it may exist before the list has reached its end. Its
        // lower edge has to be within 80 of the window's bottom, or the menu might fit below and
        // the test would not see it flip.
        return row && row->isVisible() && row->mapToScene({0, row->height()}).y() > window().height() - 80;
    }));
    // The press is near the row's right end, and the history fills the window but for its margin.
    // The menu therefore has to keep clear of the right edge as well as the bottom.
    clickAt(row, {row->width() - 20, row->height() / 2}, Qt::RightButton);
    ASSERT_TRUE(test::waitFor([&] {
        auto *d = visual(u"sidebar-menu-delete"_s);
        return d && d->isVisible();
    }));
    EXPECT_GE(entriesInsideTheWindow(), 3);
    auto *deleteEntry = visual(u"sidebar-menu-delete"_s);
    // Both tops are in scene coordinates, where a smaller y is higher up. The delete entry
    // standing above the row's top shows that the menu opened upwards.
    EXPECT_LT(deleteEntry->mapToScene({0, 0}).y(), row->mapToScene({0, 0}).y()) << "flipped above";
    EXPECT_TRUE(
        screenshot(screenshotPath(u"history-last-row-menu-"_s + QString::fromLatin1(GetParam().name))));

    clickAt(visual(u"sidebar-menu-move"_s));
    ASSERT_TRUE(test::waitFor([&] {
        auto *first = visual(u"sidebar-menu-folder-f0"_s);
        return first && first->isVisible();
    }));
    EXPECT_GE(entriesInsideTheWindow(), 5);
    QQuickItem *menuList = findVisual(window().contentItem(), u"sidebarContextMenuList"_s);
    EXPECT_TRUE(menuList->property("interactive").toBool()) << "24 folders are taller than the window";
    EXPECT_TRUE(screenshot(screenshotPath(u"history-move-menu-"_s + QString::fromLatin1(GetParam().name))));
}

INSTANTIATE_TEST_SUITE_P(Windows, HistoryMenuAtTheEdge,
                         ::testing::Values(EdgeWindow{"w1440", {1440, 900}},
                                           EdgeWindow{"w1024", {1024, 700}}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(ConversationHistoryViewTest, FolderMenuAndDeleteDialog)
{
    loadHistory(seeded(), false, {}, {460, 560});
    settle();
    QQuickItem *section = visual(u"folder-section-f1"_s);
    ASSERT_TRUE(section);
    clickAt(section, {}, Qt::RightButton);
    ASSERT_TRUE(test::waitFor([&] {
        auto *d = visual(u"sidebar-menu-new"_s);
        return d && d->isVisible();
    }));
    EXPECT_TRUE(screenshot(screenshotPath(u"history-folder-menu"_s)));
    // Folder and conversation menus use the same name for their delete entry. The dialog's title
    // tells which menu was open: "Delete folder?" here, "Delete conversation?" for a row.
    clickAt(visual(u"sidebar-menu-delete"_s));
    ASSERT_TRUE(dialogShown(u"Delete folder?"_s));
    EXPECT_EQ(visual(u"sidebarDialogMessage"_s)->property("text").toString(),
              u"Work in it will move outside folders."_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"history-delete-folder"_s)));
    clickAt(visual(u"sidebarDialogCancel"_s));
    settle();
    // An empty list covers the whole path: neither opening the menu, nor the delete entry, nor
    // Cancel may reach the port.
    EXPECT_TRUE(controller.historyPort.calls.isEmpty());
}

// Drives a real drag with mouse events instead of calling the controller. The loose row c4 is
// carried onto the folder f1, and both the highlight on the way and the move on release are
// checked.
TEST_F(ConversationHistoryViewTest, DraggedRowLightsTheFolderAndMovesOnDrop)
{
    loadHistory(seeded(), false);
    settle();
    QQuickItem *row = visual(u"conversation-row-c4"_s);
    QQuickItem *target = visual(u"folder-section-f1"_s);
    ASSERT_TRUE(row && target);
    const QPoint from = row->mapToScene(QPointF(40, row->height() / 2)).toPoint();
    const QPoint to = target->mapToScene(QPointF(60, target->height() / 2)).toPoint();
    QTest::mousePress(&window(), Qt::LeftButton, {}, from);
    // The way is split into ten moves, since a drag begins only once the pointer has travelled
    // some distance with the button down, and the folder has to see the pointer arrive. The
    // product is taken before the division, so the last step, 10 / 10, lands exactly on the
    // target.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&window(), from + (to - from) * i / 10, 10);
    ASSERT_TRUE(test::waitFor([&] { return controller.history()->isDragging(); }));
    // The frame's colour may still be changing when the drag is recognised, so the test waits for
    // the final colour and does not read it once.
    EXPECT_TRUE(test::waitFor([&] {
        return findVisual(target, u"sectionFrame"_s)->property("color").value<QColor>() ==
               QColor(u"#15171C"_s);
    }));
    EXPECT_TRUE(screenshot(screenshotPath(u"history-drag-over-folder"_s)));
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, to, 10);
    ASSERT_TRUE(test::waitFor([&] { return !controller.toasts.isEmpty(); }));
    EXPECT_EQ(controller.historyPort.calls, QStringList{u"move:c4|f1"_s});
    // The drop has its own message, "Conversation moved.", while the same move chosen from the
    // menu reports "Work moved."
    EXPECT_EQ(controller.toasts, QStringList{u"success:Conversation moved."_s});
    EXPECT_FALSE(controller.history()->isDragging());
}

// The "…" of the selected row and of a folder header: a press opens that menu (the row's at the
// button's top-right corner, the folder's at the press) and neither opens the row nor toggles the
// folder beneath.
struct MoreCase {
    const char *name;
    const char *owner;
    const char *button;
    const char *firstEntry;
    bool atTopRight;
};

class ConversationHistoryMoreTest : public ConversationHistoryViewTest,
                                    public ::testing::WithParamInterface<MoreCase> {};

TEST_P(ConversationHistoryMoreTest, OpensItsMenuAndNothingBeneath)
{
    QQuickItem *history = loadHistory(seeded(), false, {}, {460, 560});
    ASSERT_TRUE(history);
    settle();
    QQuickItem *owner = visual(QString::fromUtf8(GetParam().owner));
    ASSERT_TRUE(owner);
    QQuickItem *more = findVisual(owner, QString::fromUtf8(GetParam().button));
    ASSERT_TRUE(more);
    ASSERT_TRUE(more->isVisible());
    const QPointF press(more->width() / 2, more->height() / 2);
    // The press lands on a whole pixel of the window.
    const QPointF expected = GetParam().atTopRight ? more->mapToScene(QPointF(more->width(), 0))
                                                   : QPointF(more->mapToScene(press).toPoint());
    clickAt(more, press);
    ASSERT_TRUE(test::waitFor([&] {
        auto *entry = visual(QString::fromUtf8(GetParam().firstEntry));
        return entry && entry->isVisible();
    }));
    // The point is compared in window coordinates, although the history itself starts 8 in from
    // the window's edge.
    EXPECT_EQ(find(u"history"_s)->property("menuPoint").toPointF(), expected);
    EXPECT_EQ(controller.historyPort.calls, QStringList()) << "the row beneath did not open";
    settle();
    // f1 starts closed and empty, so its hint would appear if the press had also reached the
    // header. The settle before it gives such a toggle time to show.
    EXPECT_FALSE(findVisual(window().contentItem(), u"folder-hint-f1"_s))
        << "the folder beneath stays closed";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ConversationHistoryMoreTest,
    ::testing::Values(MoreCase{"Row", "conversation-row-c2", "conversationMore", "sidebar-menu-rename", true},
                      MoreCase{"Folder", "folder-section-f1", "folderMore", "sidebar-menu-new", false}),
    [](const ::testing::TestParamInfo<MoreCase> &p) { return std::string(p.param.name); });

// The folder tip in the sidebar: "Move chats into folders" points at the first chat outside
// folders 420 ms after the sidebar shows a folder and loose chats, steps aside while a search is
// typed or a chat is dragged, and while the list scrolls until 120 ms after it stops.
class FolderTipViewTest : public ConversationHistoryViewTest {
protected:
    // Prepares a history in which the tip may appear. The sidebar has a fixed size inside a wider
    // window, which leaves the bubble space beside it. Extra chats are 30 days old and more, so
    // they follow the seeded rows, and c2 stays the first loose chat.
    QQuickItem *loadSidebar(int extraChats = 0)
    {
        controller.education.live = true;
        ChatUiState ui = seeded();
        for (int i = 0; i < extraChats; ++i)
            ui.conversations << conversation(u"x"_s + QString::number(i),
                                             u"Older work "_s + QString::number(i), {}, {}, 60 * 24 * 30 + i);
        controller.publish(ui);
        const QByteArray qml = "import QtQuick\nimport Osvara.Chat\nimport Osvara.Chat.Controller\n"
                               "Rectangle { id: root; color: \"#101114\"\n"
                               "required property ChatControllerBase controller\n"
                               "property QtObject clock: null\nproperty string searchText\n"
                               "ConversationHistory { objectName: \"history\"; x: 8; y: 8; width: 320; "
                               "height: 520; controller: root.controller; dense: true; sidebarShown: true; "
                               "tipScheduler: root.clock; searchText: root.searchText }\n}";
        return load(qml,
                    {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))},
                     {u"clock"_s, QVariant::fromValue<QObject *>(&handle)}},
                    {900, 640});
    }
    QQuickItem *bubble()
    {
        // findChild follows QObject parents, not the visual tree, so the bubble is found under its
        // anchor wherever in the window it is drawn.
        QQuickItem *anchor = find(u"folderTipAnchor"_s);
        return anchor ? anchor->findChild<QQuickItem *>(u"product-education-tip-bubble"_s) : nullptr;
    }
    bool tipShown()
    {
        QQuickItem *b = bubble();
        return b && b->isVisible();
    }
    QObject *gate()
    {
        QQuickItem *anchor = find(u"folderTipAnchor"_s);
        return anchor ? anchor->findChild<QObject *>(u"product-education-tip-gate"_s) : nullptr;
    }

    // This clock drives only the pause after scrolling; the 420 ms before the tip runs on
    // controller.tipClock. Neither moves by itself, so a test decides exactly when each wait ends.
    // The handle is made from the clock, so the clock has to be declared first: members are built
    // in that order and destroyed in reverse.
    test::FakeScheduler clock;
    shared::TipScheduler handle{clock};
};

TEST_F(FolderTipViewTest, PointsAtTheFirstLooseChatAndStepsAsideForASearchOrADrag)
{
    QQuickItem *root = loadSidebar();
    ASSERT_TRUE(root);
    settle();
    EXPECT_FALSE(tipShown());
    controller.tipClock.advance(420);
    ASSERT_TRUE(test::waitFor([&] { return tipShown(); }));
    QQuickItem *b = bubble();
    EXPECT_EQ(b->findChild<QQuickItem *>(u"product-education-tip-title"_s)->property("text").toString(),
              u"Move chats into folders"_s);
    EXPECT_EQ(b->findChild<QQuickItem *>(u"product-education-tip-message"_s)->property("text").toString(),
              u"Press and drag a chat into a folder."_s);
    // Its arrow points at the row of "Marketing Plan", the first chat outside folders.
    QQuickItem *row = visual(u"conversation-row-c2"_s);
    ASSERT_TRUE(row);
    QQuickItem *arrow = b->findChild<QQuickItem *>(u"product-education-tip-arrow"_s);
    ASSERT_TRUE(test::waitFor([&] {
        const QRectF r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QRectF a = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
        const QRectF box = b->mapRectToScene(QRectF(0, 0, b->width(), b->height()));
        // The arrow's centre has to lie between the row's left and right edges, and the bubble's
        // top 4 below the row's bottom, give or take 1.5. The positions are read again on every
        // try, because the bubble may still be moving into place.
        return a.center().x() > r.left() && a.center().x() < r.right() &&
               std::abs(box.top() - (r.bottom() + 4)) < 1.5;
    })) << "the bubble stands below the row of c2";
    EXPECT_TRUE(screenshot(screenshotPath(u"history-folder-tip"_s)));

    root->setProperty("searchText", u"fix"_s);
    ASSERT_TRUE(test::waitFor([&] { return !tipShown(); }));
    root->setProperty("searchText", QString());
    // After a search the tip waits its full 420 ms again. After the drag below it comes back
    // without the clock being moved.
    controller.tipClock.advance(420);
    ASSERT_TRUE(test::waitFor([&] { return tipShown(); }));

    controller.history()->beginDrag(u"c2"_s);
    ASSERT_TRUE(test::waitFor([&] { return !tipShown(); }));
    controller.history()->endDrag(false);
    ASSERT_TRUE(test::waitFor([&] { return tipShown(); }));

    // "Dismiss tip" acknowledges it as dismissed.
    QMetaObject::invokeMethod(b->findChild<QObject *>(u"product-education-tip-close"_s), "clicked");
    // The list is filtered because other calls are recorded as well. What remains has to be
    // exactly one acknowledgement, marked as dismissed.
    EXPECT_EQ(controller.education.calls.filter(u"acknowledgeTip"_s),
              QStringList{u"acknowledgeTip:dismissed"_s});
    ASSERT_TRUE(test::waitFor([&] { return !tipShown(); }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(FolderTipViewTest, AScrolledHistoryHidesTheBubbleUntil120MsAfterItStops)
{
    // The 40 extra chats make the list taller than the 520 of the sidebar, so that it has
    // somewhere to scroll.
    ASSERT_TRUE(loadSidebar(40));
    settle();
    controller.tipClock.advance(420);
    ASSERT_TRUE(test::waitFor([&] { return tipShown(); }));
    QQuickItem *list = visual(u"conversationList"_s);
    ASSERT_TRUE(list);
    list->setProperty("contentY", list->property("contentY").toReal() + 30);
    ASSERT_TRUE(test::waitFor([&] { return !tipShown(); }));
    // The gate is read and not the bubble, since its value changes as soon as the clock moves
    // while the bubble may need time to follow. At 119 ms it is still closed, and one more
    // millisecond opens it, which pins the limit at exactly 120.
    clock.advance(119);
    EXPECT_FALSE(gate()->property("shown").toBool());
    clock.advance(1);
    EXPECT_TRUE(gate()->property("shown").toBool());
    ASSERT_TRUE(test::waitFor([&] { return tipShown(); }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ConversationHistoryViewTest, RowOpensItsConversation)
{
    QQuickItem *history = loadHistory(seeded(), false);
    settle();
    ASSERT_TRUE(history);
    QSignalSpy selected(find(u"history"_s), SIGNAL(selected()));
    // c3 is not the selected conversation, so the click is a real change. The port has to be asked
    // to open it once, and the history has to report the selection once.
    clickAt(visual(u"conversation-row-c3"_s));
    EXPECT_EQ(controller.historyPort.calls, QStringList{u"open:c3"_s});
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(ConversationHistoryViewTest, NextPageLoadsWithinThreeHundredSixtyOfTheEnd)
{
    ChatUiState ui;
    ui.active = true;
    for (int i = 0; i < 80; ++i)
        ui.conversations << conversation(u"n%1"_s.arg(i), u"Work %1"_s.arg(i));
    loadHistory(ui, false);
    settle();
    QQuickItem *list = visual(u"conversationList"_s);
    ASSERT_TRUE(list);
    // Scrolls until the given distance is left below the view. The furthest position is the
    // content's height less the view's, moved by originY, because a ListView may shift its origin
    // as it makes rows. The values are read again at each call, as the content's height is an
    // estimate that changes with the rows made so far.
    const auto scrollTo = [&](qreal remaining) {
        const qreal end =
            list->property("contentHeight").toReal() - list->height() + list->property("originY").toReal();
        list->setProperty("contentY", end - remaining);
        settle();
    };
    scrollTo(800);
    scrollTo(400);
    // With 400 left the list is still outside the 360 limit and no page is asked for; with 300
    // left it is inside. The two values stand on either side of the limit.
    EXPECT_FALSE(controller.historyPort.calls.contains(u"more"_s));
    scrollTo(300);
    EXPECT_TRUE(controller.historyPort.calls.contains(u"more"_s));
}

TEST_F(ConversationHistoryViewTest, PulledPastItsTopTheListReloadsWithTheSpinner)
{
    // Holds the reload open until the test resolves it below. Otherwise it could finish before the
    // spinner has been looked at.
    controller.historyPort.holdRefresh = true;
    loadHistory(seeded(), false);
    settle();
    QQuickItem *list = visual(u"conversationList"_s);
    QQuickItem *spinner = findVisual(window().contentItem(), u"historyRefreshSpinner"_s);
    ASSERT_TRUE(list && spinner);
    EXPECT_FALSE(spinner->isVisible());
    // The mouse takes the list below its rows and pulls it down, then lets go.
    const auto pull = [&](int distance, const std::function<void()> &whilePulled) {
        const QPoint from = list->mapToScene(QPointF(list->width() / 2, 250)).toPoint();
        QTest::mousePress(&window(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(&window(), from + QPoint(0, distance * i / 12), 16);
        whilePulled();
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, from + QPoint(0, distance), 16);
        settle();
    };
    pull(40, [&] { EXPECT_TRUE(spinner->isVisible()) << "the arc shows as soon as the list is pulled"; });
    EXPECT_TRUE(test::waitFor([&] { return !spinner->isVisible(); })) << "a short pull springs back";
    EXPECT_FALSE(controller.historyPort.calls.contains(u"refresh"_s));

    pull(160, [&] {
        // originY less contentY is how far the list stands above its first row, that is, how far
        // it is pulled past its top. The longer pull has to reach at least 64; the shorter one of
        // 40 must not start a load.
        EXPECT_GE(list->property("originY").toReal() - list->property("contentY").toReal(), 64);
        EXPECT_TRUE(screenshot(screenshotPath(u"history-pulled"_s)));
    });
    EXPECT_EQ(controller.historyPort.calls.count(u"refresh"_s), 1);
    EXPECT_TRUE(controller.history()->refreshing());
    // It turns at the top while the list reloads, after the list has sprung back.
    EXPECT_TRUE(test::waitFor([&] {
        return qFuzzyCompare(list->property("contentY").toReal(), list->property("originY").toReal());
    }));
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->property("running").toBool(), true);
    EXPECT_EQ(spinner->y(), 12);
    EXPECT_TRUE(screenshot(screenshotPath(u"history-refreshing"_s)));
    controller.historyPort.refreshLoad.resolve({});
    // The spinner goes only after the held load is resolved, so it follows the reload and not the
    // pull. The count is checked again because the end of a load must not start another.
    EXPECT_TRUE(test::waitFor([&] { return !spinner->isVisible(); }));
    EXPECT_EQ(controller.historyPort.calls.count(u"refresh"_s), 1) << "one pull, one load";
}

// The items of a tree that observe the viewport, with the nearest named item above each. While
// one is left in the list, Qt walks every item above and beside it whenever the list's height or a
// row's place changes; a text item without a text is such an observer.
std::string viewportObservers(QQuickItem *from)
{
    // Answers one line naming each observer by its class, its text and the nearest named item
    // above it, or an empty string when there are none. Comparing with an empty string therefore
    // makes a failing test print the culprits. The starting item is examined too.
    std::string out;
    if (from->flags().testFlag(QQuickItem::ItemObservesViewport)) {
        QString path = QString::fromUtf8(from->metaObject()->className()) + u" \""_s +
                       from->property("text").toString() + u'"';
        for (QQuickItem *up = from->parentItem(); up; up = up->parentItem())
            if (!up->objectName().isEmpty()) {
                path += u" in "_s + up->objectName();
                break;
            }
        out += path.toStdString() + "; ";
    }
    for (QQuickItem *child : from->childItems())
        out += viewportObservers(child);
    return out;
}

class ConversationHistoryObserverTest : public ConversationHistoryViewTest,
                                        public ::testing::WithParamInterface<bool> {};

TEST_P(ConversationHistoryObserverTest, NoItemOfTheListObservesTheViewport)
{
    // Both folders are opened so that the list holds every kind of entry: headers, the hint of the
    // empty f1, and the rows including c1. The two checks after loading make sure the hint and
    // that row were made, since an observer in an item that was never built would go unseen.
    controller.history()->toggleFolder(u"f1"_s);
    controller.history()->toggleFolder(u"f2"_s);
    QQuickItem *history = loadHistory(seeded(), GetParam(), {}, {340, 600});
    ASSERT_TRUE(history);
    settle();
    QQuickItem *list = visual(u"conversationList"_s);
    ASSERT_TRUE(list);
    ASSERT_TRUE(visual(u"folder-hint-f1"_s));
    ASSERT_TRUE(visual(u"conversation-row-c1"_s));
    EXPECT_EQ(viewportObservers(list), "");
    // Rows gain and lose a match (at a title's start, in it and at its end), and delegates are
    // reused for other kinds of rows.
    for (const QString &search : {u"plan"_s, u"t"_s, u"travel"_s, u"budget"_s, QString()}) {
        history->setProperty("searchText", search);
        settle();
        SCOPED_TRACE(search.toStdString());
        EXPECT_EQ(viewportObservers(list), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Presentations, ConversationHistoryObserverTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? "Pane" : "Sidebar";
                         });

// The kind of entry a list item shows, by its name: "folder", "hint" or "row".
QString kindOf(const QQuickItem *item)
{
    const QString name = item->objectName();
    if (name.startsWith(u"folder-section-"_s))
        return u"folder"_s;
    if (name.startsWith(u"folder-hint-"_s))
        return u"hint"_s;
    if (name.startsWith(u"conversation-row-"_s))
        return u"row"_s;
    // Other children of the list's content, which carry none of these names, get an empty kind,
    // and the caller passes over them.
    return {};
}

class ConversationHistoryKindsTest : public ConversationHistoryViewTest,
                                     public ::testing::WithParamInterface<bool> {};

// Searches that turn rows into folder headers and back, and scrolls that bring both into view: a
// list item reused for another entry always shows the kind it was made for, and holds the parts
// of that kind alone.
TEST_P(ConversationHistoryKindsTest, AReusedEntryKeepsItsKind)
{
    ChatUiState ui;
    ui.active = true;
    for (int f = 0; f < 8; ++f)
        ui.folders << folder(u"f%1"_s.arg(f), u"Folder %1"_s.arg(f));
    // Odd numbers are plans and even ones trips, every third is loose and the others go to folder
    // i % 8. For example, 7 becomes "Plan 7" in f7, while 9 becomes "Plan 9" outside folders. Each
    // search thus keeps a different mix of headers and rows.
    for (int i = 0; i < 60; ++i)
        ui.conversations << conversation(u"c%1"_s.arg(i), (i % 2 ? u"Plan %1"_s : u"Trip %1"_s).arg(i),
                                         i % 3 == 0 ? QString() : u"f%1"_s.arg(i % 8), u"Answer"_s, i * 30);
    // Opens f0, f2, f4 and f6 and leaves the others closed, so scrolling meets headers followed by
    // rows as well as headers that follow one another.
    for (int f = 0; f < 8; f += 2)
        controller.history()->toggleFolder(u"f%1"_s.arg(f));
    QQuickItem *history = loadHistory(ui, GetParam(), {}, {340, 420});
    ASSERT_TRUE(history);
    settle();
    auto *list = qobject_cast<QQuickItem *>(visual(u"conversationList"_s));
    ASSERT_TRUE(list);
    // A ListView places its entries under contentItem, not directly under itself, so the items to
    // check are the children found there.
    QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(content);
    // Each item met, with the kind it first showed; an item gone frees its address for another.
    struct Met {
        // The guarded pointer turns null when its item is destroyed. A new item at the same
        // address then does not match the old record and is not held to that item's kind.
        QPointer<QQuickItem> item;
        QString kind;
        QString name;
    };
    QList<Met> met;
    int reused = 0;
    // Compares each entry now in the list with what was noted when it was first met. A known item
    // may change its name, which counts as a reuse, but not its kind.
    const auto check = [&] {
        for (QQuickItem *item : content->childItems()) {
            const QString kind = kindOf(item);
            if (kind.isEmpty())
                continue;
            const auto known =
                std::find_if(met.begin(), met.end(), [&](const Met &m) { return m.item == item; });
            if (known != met.end()) {
                EXPECT_EQ(known->kind.toStdString(), kind.toStdString()) << item->objectName().toStdString();
                if (known->name != item->objectName())
                    ++reused;
                // The new name is stored so that one reuse is counted once and not again at each
                // later check.
                known->name = item->objectName();
            } else {
                met.append({QPointer<QQuickItem>(item), kind, item->objectName()});
            }
            // Each part has to be present exactly when the kind calls for it. A row has a title,
            // no folder name and no hint, so parts left over from another kind fail as well as
            // missing ones.
            EXPECT_EQ(findVisual(item, u"folderName"_s) != nullptr, kind == u"folder"_s)
                << item->objectName().toStdString();
            EXPECT_EQ(findVisual(item, u"conversationTitle"_s) != nullptr, kind == u"row"_s)
                << item->objectName().toStdString();
            EXPECT_EQ(findVisual(item, u"folderEmptyHint"_s) != nullptr, kind == u"hint"_s)
                << item->objectName().toStdString();
        }
    };
    check();
    // The texts change the mix each time: "plan" keeps one half of the titles, "folder 2" names a
    // folder, "1" occurs in titles and folder names alike, and an empty search brings everything
    // back. Each is followed by six scrolls of 90 and a return to the top, with a check after
    // every move.
    for (const QString &search : {u"plan"_s, u"folder 2"_s, QString(), u"trip"_s, u"1"_s, QString()}) {
        SCOPED_TRACE(search.toStdString());
        history->setProperty("searchText", search);
        settle();
        check();
        for (int step = 0; step < 6; ++step) {
            list->setProperty("contentY", list->property("contentY").toReal() + 90);
            settle();
            check();
        }
        list->setProperty("contentY", list->property("originY"));
        settle();
        check();
    }
    // Without a single reuse the checks on kinds would pass without having tested anything, so the
    // test demands at least one.
    EXPECT_GT(reused, 0) << "the list showed other entries in items it had made";
}

INSTANTIATE_TEST_SUITE_P(Presentations, ConversationHistoryKindsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? "Pane" : "Sidebar";
                         });

TEST(LucideFontTest, EveryCodePointHasAGlyph)
{
    QFile file(u":/qt/qml/Osvara/Shared/fonts/lucide.ttf"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The font is built from the file's own bytes, so supportsCharacter answers for this font
    // alone. Text drawn through the usual font lookup could borrow a missing glyph from another
    // installed font and hide the gap.
    const QRawFont font(file.readAll(), 16);
    ASSERT_TRUE(font.isValid());
    // The code points come from the resolver's default and rules and from the menu entries
    // themselves, so an icon added there is tested without a change here. The list of numbers
    // further down has to be kept in step by hand.
    QList<char32_t> points = {WorkHistoryIconResolver::defaultPresentation().codePoint};
    for (const auto &rule : WorkHistoryIconResolver::rules())
        points << rule.presentation.codePoint;
    QStringList glyphs;
    for (const auto &item : SidebarContextMenuItem::conversationActions(true, true))
        glyphs << item.icon;
    for (const auto &item : SidebarContextMenuItem::folderActions())
        glyphs << item.icon;
    glyphs << SidebarContextMenuItem::moveToFolder({}, u"f"_s).first().icon;
    // The row's and the folder's own glyphs: ellipsis, chevron, folder, hint arrow, clock, folder-plus.
    for (char32_t p : {0xE0B6, 0xE06F, 0xE0D7, 0xE078, 0xE087, 0xE0D9})
        points << p;
    // An icon is a string, and toUcs4 joins a surrogate pair into one code point before the first
    // is taken. Each icon has to hold at least one character.
    for (const QString &g : glyphs)
        points << g.toUcs4().first();
    for (char32_t p : points)
        EXPECT_TRUE(font.supportsCharacter(uint(p))) << std::hex << uint(p);
}

} // namespace
