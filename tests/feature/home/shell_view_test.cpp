// The shell's views over a shell controller with fakes and a stand-in chat: the sidebar expanded
// and as a rail, the resize strip, the menu's shortcuts, the work history pane, the update notice,
// the conversation history, and the integrations and files pages. Any QML warning fails.
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"
#include "fake_chat_controller.h"
#include "qml_test.h"
#include "shell_harness.h"
#include "wait.h"

#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <string_view>

using namespace osvara;
using namespace osvara::test;
using namespace Qt::StringLiterals;

namespace {

// Sets just the id and the name; the other fields keep their defaults.
chat::Conversation conversation(const QString &id, const QString &name)
{
    chat::Conversation c;
    c.id = id;
    c.conversationName = name;
    return c;
}

// Loads MainShellPage over a real MainShellController. A test may first publish another chat
// state, then calls loadShell(), finds items by object name, and drives them with input events or
// by invoking their signals.
class ShellView : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // The three conversations end up in different states: c-1 is plain, c-2 is the open one
        // and c-3 is still processing. Tests rely on this to tell selected and working rows apart.
        chat::ChatState::Changes s;
        s.conversationId = u"c-2"_s;
        s.processingConversationIds = QList<QString>{u"c-3"_s};
        s.conversations = QList<chat::Conversation>{conversation(u"c-1"_s, u"Plan the Lisbon trip"_s),
                                                    conversation(u"c-2"_s, u"Compare fares"_s),
                                                    conversation(u"c-3"_s, u"Weekly grocery order"_s)};
        chatController.publish(
            chat::ChatUiState::of(chat::ChatState::initial(true, false).copyWith(s), false, {}));
    }

    QQuickItem *loadShell(int initialIndex = 1, QSize size = {1280, 800})
    {
        // The harness leaves the chat pointer unset, so it is added here. Two records result: what
        // the shell asks through its service callbacks lands in h.chatCalls, while what the views
        // ask of the chat controller directly lands in chatController.actions.
        auto services = h.services();
        services.chat = &chatController;
        shell = new home::MainShellController(std::move(services), initialIndex, std::nullopt);
        QQuickItem *root = load("import QtQuick\nimport Osvara.Home\nMainShellPage {}",
                                {{u"controller"_s, QVariant::fromValue(shell.data())}}, size);
        // Attachment can come after the page has loaded; waiting for it lets the test use the
        // shell straight away.
        if (root)
            waitFor([&] { return shell->isAttached(); });
        return root;
    }
    QQuickItem *anywhere(const QString &name)
    {
        // Gives the first match, or null when there is none. Some names occur twice, such as a
        // conversation row in both the sidebar and the history pane; look those up with
        // findVisual() under a known parent instead.
        const QList<QQuickItem *> found = all(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Needs a loaded shell, because the lookup is dereferenced without a null check.
    qreal sidebarWidth() { return anywhere(u"desktopNavigation"_s)->width(); }
    void resize(QQuickItem *root, int width)
    {
        // The page and its window change together and the height stays as it was. The event pass
        // lets the layout follow before the test reads widths.
        root->setWidth(width);
        window().resize(width, int(root->height()));
        QCoreApplication::processEvents();
    }
    // Texts shown at or below an item.
    static QStringList textsUnder(QQuickItem *from)
    {
        // A hidden item ends the walk for its whole subtree, so a text found here is one whose
        // item and ancestors are all visible.
        QStringList out;
        if (!from || !from->isVisible())
            return out;
        // Matched by class name because QQuickText is a private Qt class with no public header.
        if (from->inherits("QQuickText"))
            out << from->property("text").toString();
        for (QQuickItem *child : from->childItems())
            out << textsUnder(child);
        return out;
    }
    // Control is the default modifier, so plain keys such as Escape must be sent with
    // Qt::NoModifier.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(&window(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // One drag of the resize strip; the window delivers the move with its next frame.
    void dragHandle(qreal distance, qreal expectedWidth)
    {
        // The press lands in the middle of the strip, 200 below its top. The distance is cut to
        // whole pixels, and a negative one drags to the left.
        QQuickItem *area = anywhere(u"desktop-sidebar-resize-area"_s);
        const QPoint start = area->mapToScene(QPointF(area->width() / 2, 200)).toPoint();
        const QPoint end = start + QPoint(int(distance), 0);
        QTest::mousePress(&window(), Qt::LeftButton, {}, start);
        QTest::mouseMove(&window(), end);
        // Checked while the button is still down, so it is the move that must set the width, not
        // the release. The release then comes at the same point and adds no distance.
        EXPECT_TRUE(waitFor([&] { return qFuzzyCompare(sidebarWidth(), expectedWidth); }))
            << "width " << sidebarWidth() << " after a drag of " << distance;
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, end);
        QCoreApplication::processEvents();
    }

    ShellHarness h;
    FakeChatController chatController;
    QPointer<home::MainShellController> shell;
};

TEST_F(ShellView, TheExpandedSidebarShowsTheDestinationsRecentWorkAndTheAccount)
{
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    EXPECT_DOUBLE_EQ(sidebarWidth(), 312);
    const QStringList texts = textsUnder(anywhere(u"desktopNavigation"_s));
    // The name comes from the harness's fullName and "Compare fares" from the conversations
    // published in SetUp; the rest are the sidebar's own labels.
    for (const QString &t : {u"Osvara"_s, u"New work"_s, u"Discover"_s, u"Work"_s, u"Scheduled"_s,
                             u"Journey"_s, u"Recent work"_s, u"Ada Lovelace"_s, u"Compare fares"_s})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    EXPECT_TRUE(anywhere(u"desktop-destination-work"_s)->property("current").toBool());
    EXPECT_FALSE(anywhere(u"desktop-destination-discover"_s)->property("current").toBool());
    // The first letter of "Ada Lovelace".
    EXPECT_EQ(anywhere(u"desktop-account-letter"_s)->property("text").toString(), u"A"_s);
    EXPECT_TRUE(anywhere(u"desktop-osvara-mascot"_s)->isVisible());
    EXPECT_EQ(chatController.viewsOpened, 1); // the chat page inside Work
    // The rows may be made after the page has loaded, so the test waits for one before it reads
    // their properties.
    ASSERT_TRUE(waitFor([&] { return anywhere(u"conversation-row-c-3"_s) != nullptr; }));
    EXPECT_TRUE(anywhere(u"conversation-row-c-2"_s)->property("selected").toBool());
    // SetUp lists c-3 as processing and c-1 not, so the indicator must show on the first and stay
    // hidden on the second.
    EXPECT_TRUE(findVisual(anywhere(u"conversation-row-c-3"_s), u"work-indicator"_s)->isVisible());
    EXPECT_FALSE(findVisual(anywhere(u"conversation-row-c-1"_s), u"work-indicator"_s)->isVisible());
    screenshot(u"shell_sidebar_expanded.png"_s);
}

TEST_F(ShellView, BelowNineHundredTheSidebarIsARailWithADisabledToggle)
{
    // 899 and 900 are the two sides of the limit. The test loads at the last rail width and then
    // grows the same page by one pixel, so the sidebar must react to a resize and not just to its
    // first size.
    QQuickItem *root = loadShell(1, {899, 700});
    ASSERT_NE(root, nullptr);
    EXPECT_DOUBLE_EQ(sidebarWidth(), 60);
    EXPECT_FALSE(anywhere(u"desktop-sidebar-toggle"_s)->isEnabled());
    EXPECT_DOUBLE_EQ(anywhere(u"desktop-sidebar-resize-handle"_s)->width(), 1); // a plain divider
    EXPECT_FALSE(anywhere(u"desktop-sidebar-history"_s)->isVisible());
    screenshot(u"shell_sidebar_rail.png"_s);
    resize(root, 900);
    EXPECT_DOUBLE_EQ(sidebarWidth(), 312);
    EXPECT_TRUE(anywhere(u"desktop-sidebar-toggle"_s)->isEnabled());
    // The strip is 5 wide where it can be dragged, against 1 as a divider on the rail.
    EXPECT_DOUBLE_EQ(anywhere(u"desktop-sidebar-resize-handle"_s)->width(), 5);
}

TEST_F(ShellView, TheResizeStripDragsCollapsesAndDragsOut)
{
    // At 950 the sidebar starts expanded at 312, and its widest allowed width is below what the
    // first drag asks for. The three drags build on each other, so their order matters.
    QQuickItem *root = loadShell(1, {950, 700});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(anywhere(u"desktop-sidebar-resize-area"_s)->property("cursorShape").toInt(),
              int(Qt::SplitHCursor));
    // 312 + 200 would be 512, so the drag runs into the upper limit and stops at 361.
    dragHandle(200, 361); // 0.38 of 950
    // 361 - 140 gives 221, too narrow for the expanded sidebar, so it folds to 60 rather than
    // stopping at the minimum of 232.
    dragHandle(-140, 60); // 221 < 232: the rail
    // Counted from the rail's own 60, this drag would reach just 100 and stay folded. Dragging out
    // counts from 276 instead, so a short pull is enough to unfold the sidebar.
    dragHandle(40, 316);  // 276 + 40
    // The first click folds the sidebar and the second unfolds it. It must come back at the
    // dragged 316, not at the 312 it started with.
    QMetaObject::invokeMethod(anywhere(u"desktop-sidebar-toggle"_s), "clicked");
    QMetaObject::invokeMethod(anywhere(u"desktop-sidebar-toggle"_s), "clicked");
    EXPECT_DOUBLE_EQ(sidebarWidth(), 316);
}

TEST_F(ShellView, ShortcutsSelectDestinationsStartNewWorkAndSearch)
{
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(shell->state().index, 0);
    // The digit is one more than the index: Ctrl+3 selects index 2 and Ctrl+1 selects index 0.
    press(Qt::Key_3);
    EXPECT_EQ(shell->state().index, 2);
    press(Qt::Key_2);
    EXPECT_EQ(shell->state().index, 1);
    ASSERT_NE(anywhere(u"chatPage"_s), nullptr);
    // on Work with the sidebar expanded, Ctrl+F opens the sidebar's work search
    press(Qt::Key_F);
    ASSERT_TRUE(waitFor([&] { return anywhere(u"sidebar-work-search-field"_s)->hasActiveFocus(); }));
    // Discover's own search elsewhere
    press(Qt::Key_1);
    // The same key as before, now pressed on Discover: the selected destination decides which
    // search field takes the focus.
    press(Qt::Key_F);
    ASSERT_TRUE(waitFor([&] { return anywhere(u"discoverPage-search"_s)->hasActiveFocus(); }));
    // Read beforehand because the request is a counter; the test looks at its step of one, not at
    // its absolute value.
    const int focusBefore = h.workspace.workComposerFocusRequest();
    press(Qt::Key_N);
    EXPECT_EQ(shell->state().index, 1);
    // Ctrl+N was pressed on Discover, so it has to switch to Work, clear the conversation and ask
    // for the focus, all from one key.
    EXPECT_EQ(h.chatCalls.last(), u"clear"_s);
    EXPECT_EQ(h.workspace.workComposerFocusRequest(), focusBefore + 1);
}

// The Edit menu's entries act on the focused field, in the order chosen: its text and selection after
// each entry.
struct EditStep {
    // The text of the menu action to trigger; it is also the key under which the test looks the
    // action up.
    const char *entry;
    const char *text;
    // An empty string means that nothing is selected after the step.
    const char *selected;
};

TEST_F(ShellView, EditMenuEntriesActOnTheFocusedField)
{
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    // Ctrl+F puts the focus in the sidebar's search field, which the Edit entries then act on.
    press(Qt::Key_F);
    QQuickItem *field = anywhere(u"sidebar-work-search-field"_s);
    ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
    // Typed key by key, so the field gets its text as a user's edits. The string_view leaves out
    // the literal's closing zero, which a loop over the bare array would send as a key too.
    for (const char letter : std::string_view("Lisbon"))
        QTest::keyClick(&window(), letter);
    ASSERT_EQ(field->property("text").toString(), u"Lisbon"_s);
    // Collected by their shown text from the window's object tree. If two actions share a text,
    // the one found later replaces the earlier one.
    QHash<QString, QObject *> actions;
    for (QObject *o : window().findChildren<QObject *>())
        if (o->inherits("QQuickAction"))
            actions.insert(o->property("text").toString(), o);
    // Each step starts from the state the one before left behind. Copy and Cut both put "Lisbon"
    // on the clipboard, Undo brings the cut word back still selected, and Redo removes it again.
    // The first Paste fills the empty field and leaves the cursor after the word with nothing
    // selected, so the second one appends and gives "LisbonLisbon".
    const EditStep steps[] = {{"Select All", "Lisbon", "Lisbon"},
                              {"Copy", "Lisbon", "Lisbon"},
                              {"Cut", "", ""},
                              {"Undo", "Lisbon", "Lisbon"},
                              {"Redo", "", ""},
                              {"Paste", "Lisbon", ""},
                              {"Paste", "LisbonLisbon", ""}};
    for (const EditStep &step : steps) {
        QObject *action = actions.value(QString::fromUtf8(step.entry));
        ASSERT_NE(action, nullptr) << step.entry;
        QMetaObject::invokeMethod(action, "trigger");
        QCoreApplication::processEvents();
        EXPECT_EQ(field->property("text").toString(), QString::fromUtf8(step.text)) << step.entry;
        EXPECT_EQ(field->property("selectedText").toString(), QString::fromUtf8(step.selected)) << step.entry;
    }
}

TEST_F(ShellView, OnTheRailCtrlFOpensTheWorkHistoryAndEscapeClosesIt)
{
    // 899 is narrow enough for the rail, which hides the sidebar's history, so Ctrl+F has to open
    // the history pane over the work surface instead.
    QQuickItem *root = loadShell(1, {899, 700});
    ASSERT_NE(root, nullptr);
    press(Qt::Key_F);
    // The search field comes into being with the pane, so the lookup gives null at first and has
    // to be checked on each try.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *search = anywhere(u"work-history-search"_s);
        return search && search->hasActiveFocus();
    }));
    EXPECT_TRUE(anywhere(u"work-history-scrim"_s)->isVisible());
    press(Qt::Key_Escape, Qt::NoModifier);
    // The surface's property and the missing search field are read right after the key press
    // without a wait, so the pane must be gone within one pass of events.
    EXPECT_FALSE(anywhere(u"desktopWorkSurface"_s)->property("historyOpen").toBool());
    EXPECT_EQ(anywhere(u"work-history-search"_s), nullptr); // the pane is gone with its search text
}

TEST_F(ShellView, TheWorkHistoryPaneOverItsScrimClosesOnceAConversationOpens)
{
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    QQuickItem *surface = anywhere(u"desktopWorkSurface"_s);
    // The surface exposes its toggle as an object; triggering it opens the pane without needing
    // the position of a button.
    QObject *toggle = surface->property("historyToggle").value<QObject *>();
    ASSERT_NE(toggle, nullptr);
    QMetaObject::invokeMethod(toggle, "trigger");
    ASSERT_TRUE(waitFor([&] { return anywhere(u"desktopHistoryPane"_s) != nullptr; }));
    // Looked up after the wait because the pane does not exist until it is first opened.
    QQuickItem *pane = anywhere(u"desktopHistoryPane"_s);
    EXPECT_TRUE(textsUnder(pane).contains(u"Work history"_s));
    EXPECT_DOUBLE_EQ(pane->width(), 300);
    // Searched under the pane, since the expanded sidebar beside it shows a row of the same name.
    ASSERT_TRUE(waitFor([&] { return findVisual(pane, u"conversation-row-c-1"_s) != nullptr; }));
    screenshot(u"shell_work_history.png"_s);
    QQuickItem *row = findVisual(pane, u"conversation-row-c-1"_s);
    // A real click at the row's place in the scene, so it also shows that neither the scrim nor
    // the pane keeps the press from the row.
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      row->mapToScene({row->width() / 3, row->height() / 2}).toPoint());
    // Opening goes straight to the chat controller, so it is recorded in its actions and not in
    // h.chatCalls.
    EXPECT_TRUE(chatController.actions.contains(u"open:c-1"_s));
    EXPECT_FALSE(surface->property("historyOpen").toBool());
    // a second opening starts with an empty search, and the margins follow the width
    QMetaObject::invokeMethod(toggle, "trigger");
    ASSERT_TRUE(waitFor([&] { return anywhere(u"work-history-search"_s) != nullptr; }));
    EXPECT_EQ(anywhere(u"work-history-search"_s)->property("text").toString(), QString());
    EXPECT_DOUBLE_EQ(surface->property("sideMargin").toReal(), 28); // 1280 - 312 - 5 wide
}

// The pane's titles and texts are drawn in the app's font, not the platform's default face.
TEST_F(ShellView, TheWorkHistoryPaneDrawsItsTitlesInTheAppsFont)
{
    // Walks the texts shown in the open pane and compares the font family of each with the app's.
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    QQuickItem *surface = anywhere(u"desktopWorkSurface"_s);
    QMetaObject::invokeMethod(surface->property("historyToggle").value<QObject *>(), "trigger");
    ASSERT_TRUE(waitFor([&] { return anywhere(u"desktopHistoryPane"_s) != nullptr; }));
    QQuickItem *pane = anywhere(u"desktopHistoryPane"_s);
    ASSERT_TRUE(waitFor([&] { return findVisual(pane, u"conversation-row-c-3"_s) != nullptr; }));
    QStringList checked;
    // A std::function, because a lambda held in an auto variable could not call itself by name.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty()) {
            const QFont font = item->property("font").value<QFont>();
            // Icons are text items too, drawn from the lucide icon font, so they are left out of
            // the comparison.
            if (font.family() != u"lucide"_s) {
                checked << item->property("text").toString();
                EXPECT_EQ(font.family(), u"Inter"_s) << item->property("text").toString().toStdString();
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(pane);
    // Shows that the walk reached both the title and a conversation row; without this the test
    // would pass on a pane with no texts at all.
    EXPECT_TRUE(checked.contains(u"Work history"_s));
    EXPECT_TRUE(checked.contains(u"Weekly grocery order"_s)) << checked.join(u", "_s).toStdString();
    screenshot(u"shell_work_history_font.png"_s);
}

// Every item at or below `from` in the visual tree.
QList<QQuickItem *> everyItemUnder(QQuickItem *from)
{
    // Starts with the item itself and, unlike textsUnder(), takes in hidden items too. The item
    // must not be null.
    QList<QQuickItem *> out{from};
    for (QQuickItem *child : from->childItems())
        out << everyItemUnder(child);
    return out;
}

// The menu bar's menus draw on the dark theme's surface, each entry in its text colour, inside
// the window.
TEST_F(ShellView, TheMenuBarsMenusTakeTheDarkTheme)
{
    // Opens the four menus one after another in the same window, so each must be fully closed
    // before the next is clicked.
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    for (const QString &title : {u"File"_s, u"Edit"_s, u"View"_s, u"Osvara"_s}) {
        SCOPED_TRACE(title.toStdString());
        QQuickItem *barItem = nullptr;
        // Found by class name and title together, since other items in the window can carry the
        // same text, such as the sidebar's "Osvara".
        for (QQuickItem *item : everyItemUnder(window().contentItem()))
            if (item->inherits("QQuickMenuBarItem") && item->property("text").toString() == title)
                barItem = item;
        ASSERT_NE(barItem, nullptr);
        QTest::mouseClick(&window(), Qt::LeftButton, {},
                          barItem->mapToScene({barItem->width() / 2, barItem->height() / 2}).toPoint());
        QObject *menu = barItem->property("menu").value<QObject *>();
        ASSERT_NE(menu, nullptr);
        // A popup counts as opened once its enter transition has ended, so the positions and
        // colours below are read from a menu at rest.
        ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
        auto *background = menu->property("background").value<QQuickItem *>();
        EXPECT_EQ(background->property("color").value<QColor>(), QColor(u"#17191E"_s));
        auto *popupItem = menu->property("contentItem").value<QQuickItem *>();
        // In scene coordinates, where the window's area begins at 0, 0; the entries' rectangles
        // are mapped to the same coordinates before they are compared.
        const QRectF windowRect(0, 0, window().width(), window().height());
        int entries = 0;
        for (QQuickItem *item : everyItemUnder(popupItem)) {
            if (!item->inherits("QQuickMenuItem"))
                continue;
            // Counted so that a menu whose entries were not found fails, rather than passing
            // because the loop had nothing to check.
            ++entries;
            EXPECT_TRUE(windowRect.contains(item->mapRectToScene({0, 0, item->width(), item->height()})));
            auto *label = item->property("contentItem").value<QQuickItem *>();
            QStringList colours;
            // An entry can hold several texts, for instance its title and its shortcut. Each
            // non-empty one is checked, and black would mean that the text did not take the
            // theme's colour.
            for (QQuickItem *t : everyItemUnder(label))
                if (t->inherits("QQuickText") && !t->property("text").toString().isEmpty())
                    colours << t->property("color").value<QColor>().name();
            EXPECT_FALSE(colours.isEmpty());
            EXPECT_FALSE(colours.contains(u"#000000"_s)) << colours.join(u" "_s).toStdString();
        }
        EXPECT_GE(entries, 1);
        if (title == u"Edit"_s)
            screenshot(u"shell_menu_bar_edit_dark.png"_s);
        QMetaObject::invokeMethod(menu, "close");
        // The menu stays visible while its exit transition runs. Waiting for it to vanish keeps it
        // from taking the click meant for the next title.
        ASSERT_TRUE(waitFor([&] { return !menu->property("visible").toBool(); }));
    }
}

// A press inside the work history pane is the pane's: a tap or a drag there never reaches the
// handlers of the chat beneath the scrim (its touch report, its text selection), and a tap on a row
// still opens that conversation.
enum class PaneGesture { TapOnBlank, DragOnBlank, TapOnRow };

// The ShellView fixture with a gesture as its parameter, so each gesture runs as a test of its own
// on a fresh page.
class PaneGestures : public ShellView, public ::testing::WithParamInterface<PaneGesture> {};

TEST_P(PaneGestures, StayInThePane)
{
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    // Makes a probe that stands in for the chat's own handlers and counts the taps and drags that
    // reach it. The drag handler has no target, so it counts a drag without moving the probe.
    QQmlComponent component(&engine());
    component.setData(
        "import QtQuick\nItem {\n property int taps: 0\n property int drags: 0\n"
        " TapHandler { onTapped: parent.taps = parent.taps + 1 }\n"
        " DragHandler { target: null; onActiveChanged: if (active) parent.drags = parent.drags + 1 }\n}",
        {});
    // The test owns the probe. setParentItem() below gives it a place in the scene but no owner,
    // so the unique_ptr still deletes it when the test ends.
    std::unique_ptr<QQuickItem> beneath(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_NE(beneath, nullptr) << component.errorString().toStdString();
    QQuickItem *chat = anywhere(u"desktop-work-content-width"_s);
    ASSERT_NE(chat, nullptr);
    // Placed inside the chat's content area and stretched over all of it, so the pane opens above
    // the probe.
    beneath->setParentItem(chat);
    beneath->setSize(chat->size());

    QQuickItem *surface = anywhere(u"desktopWorkSurface"_s);
    QMetaObject::invokeMethod(surface->property("historyToggle").value<QObject *>(), "trigger");
    ASSERT_TRUE(waitFor([&] { return anywhere(u"desktopHistoryPane"_s) != nullptr; }));
    QQuickItem *pane = anywhere(u"desktopHistoryPane"_s);
    ASSERT_TRUE(waitFor([&] { return findVisual(pane, u"conversation-row-c-1"_s) != nullptr; }));
    window().grabWindow(); // lays the pane out before it is pressed
    QQuickItem *row = findVisual(pane, u"conversation-row-c-1"_s);
    // Half way across the pane and 40 above its bottom edge, well away from the rows, of which
    // there are three. The same point is used again once the pane is closed.
    const QPoint blank = pane->mapToScene({pane->width() / 2, pane->height() - 40}).toPoint();
    switch (GetParam()) {
    case PaneGesture::TapOnBlank:
        QTest::mouseClick(&window(), Qt::LeftButton, {}, blank);
        break;
    case PaneGesture::DragOnBlank:
        QTest::mousePress(&window(), Qt::LeftButton, {}, blank);
        // Twelve moves of 10 carry the pointer 120 upwards. Going in steps, and well past the
        // distance at which a drag starts, gives a handler beneath the pane every chance to take
        // over.
        for (int dy = 10; dy <= 120; dy += 10)
            QTest::mouseMove(&window(), blank - QPoint(0, dy), 5);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, blank - QPoint(0, 120), 5);
        break;
    case PaneGesture::TapOnRow:
        QTest::mouseClick(&window(), Qt::LeftButton, {},
                          row->mapToScene({row->width() / 3, row->height() / 2}).toPoint());
        // Shows that the pane handles its own presses and does not just swallow them.
        EXPECT_TRUE(waitFor([&] { return chatController.actions.contains(u"open:c-1"_s); }));
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(beneath->property("taps").toInt(), 0);
    EXPECT_EQ(beneath->property("drags").toInt(), 0);
    // Picking a conversation closes the pane, while a tap or a drag on blank space must leave it
    // open.
    EXPECT_EQ(surface->property("historyOpen").toBool(), GetParam() != PaneGesture::TapOnRow);

    // With the pane closed, the same tap reaches the chat.
    surface->setProperty("historyOpen", false);
    QCoreApplication::processEvents();
    // The cross-check for the zero counts above: it proves that the probe does react to a tap at
    // this point, so the pane was what held the earlier presses back. After TapOnRow the pane is
    // closed already and setting the property changes nothing.
    QTest::mouseClick(&window(), Qt::LeftButton, {}, blank);
    EXPECT_TRUE(waitFor([&] { return beneath->property("taps").toInt() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Gestures, PaneGestures,
                         ::testing::Values(PaneGesture::TapOnBlank, PaneGesture::DragOnBlank,
                                           PaneGesture::TapOnRow),
                         [](const ::testing::TestParamInfo<PaneGesture> &p) {
                             // Turns the parameter into the last part of the test's name.
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores.
                             switch (p.param) {
                             case PaneGesture::TapOnBlank:
                                 return "TapOnBlank";
                             case PaneGesture::DragOnBlank:
                                 return "DragOnBlank";
                             case PaneGesture::TapOnRow:
                                 return "TapOnRow";
                             }
                             // Not reached for the three values listed; it gives the lambda a
                             // result on every path.
                             return "";
                         });

// A route the table cannot build opens its error page inside Discover; every way back leads to
// Discover's root page again, and a later page can still be opened there.
enum class WayBack { Escape, DiscoverButton, AltLeft, PointerBackButton };

// The ShellView fixture with the way back as its parameter, so that each way starts from a fresh
// Discover stack.
class DiscoverWaysBack : public ShellView, public ::testing::WithParamInterface<WayBack> {};

TEST_P(DiscoverWaysBack, LeaveARouteErrorForTheRoot)
{
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    QQuickItem *navigator = anywhere(u"desktop-discover-navigator"_s);
    ASSERT_NE(navigator, nullptr);
    // Runs the same way twice on one stack, so anything the first return left behind would show in
    // the second round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QMetaObject::invokeMethod(navigator, "pushRoute", Q_ARG(QString, core::routes::serviceDetail),
                                  Q_ARG(QVariant, QVariant(QVariantMap{})));
        // The depth counts the root page too, so 2 means that one page lies on top of Discover's
        // root.
        ASSERT_TRUE(waitFor([&] { return navigator->property("depth").toInt() == 2; }));
        // A QPointer, because the text belongs to a page that the stack may destroy. It turns null
        // then, and the wait below can check for that.
        QPointer<QQuickItem> error =
            findVisual(navigator->property("currentPage").value<QQuickItem *>(), u"routeErrorText"_s);
        ASSERT_FALSE(error.isNull());
        ASSERT_TRUE(waitFor([&] { return !error.isNull() && error->isVisible(); }));
        EXPECT_EQ(error->property("text").toString(), u"/service-detail Route does not exist"_s);
        window().grabWindow(); // lays the page out before it is pressed
        // Where the pointer's back button is clicked: the middle of the stack, over the error
        // page.
        const QPoint centre =
            navigator->mapToScene({navigator->width() / 2, navigator->height() / 2}).toPoint();
        switch (GetParam()) {
        case WayBack::Escape:
            press(Qt::Key_Escape, Qt::NoModifier);
            break;
        // The braces give the button a scope of its own; without them the later cases would jump
        // past its initialisation, which C++ does not allow.
        case WayBack::DiscoverButton: {
            QQuickItem *button = anywhere(u"desktop-destination-discover"_s);
            QTest::mouseClick(&window(), Qt::LeftButton, {},
                              button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
            break;
        }
        case WayBack::AltLeft:
            press(Qt::Key_Left, Qt::AltModifier);
            break;
        case WayBack::PointerBackButton:
            QTest::mouseClick(&window(), Qt::BackButton, {}, centre);
            break;
        }
        ASSERT_TRUE(waitFor([&] { return navigator->property("depth").toInt() == 1; }));
        QQuickItem *discover = navigator->property("currentPage").value<QQuickItem *>();
        ASSERT_NE(discover, nullptr);
        EXPECT_EQ(discover->objectName(), u"discoverPage"_s);
        EXPECT_TRUE(waitFor([&] { return discover->isVisible(); }));
        // Going back must stay within Discover: none of the ways may switch to another
        // destination.
        EXPECT_EQ(shell->state().index, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, DiscoverWaysBack,
                         ::testing::Values(WayBack::Escape, WayBack::DiscoverButton, WayBack::AltLeft,
                                           WayBack::PointerBackButton),
                         [](const ::testing::TestParamInfo<WayBack> &p) {
                             switch (p.param) {
                             case WayBack::Escape:
                                 return "Escape";
                             case WayBack::DiscoverButton:
                                 return "DiscoverButton";
                             case WayBack::AltLeft:
                                 return "AltLeft";
                             case WayBack::PointerBackButton:
                                 return "PointerBackButton";
                             }
                             return "";
                         });

// Each page pushed onto Discover's stack reports its close with its route's name and its result:
// going back gives no result, a page that closes itself hands back what it closed with, and
// returning to the root reports every page, the top one first.
TEST_F(ShellView, TheDiscoverStackReportsEachClosedPageAndItsResult)
{
    // Closes pages in three ways on one stack and reads a single spy throughout, so the reports
    // are numbered 0 to 3 across the whole test.
    ASSERT_NE(loadShell(0), nullptr);
    QQuickItem *navigator = anywhere(u"desktop-discover-navigator"_s);
    ASSERT_NE(navigator, nullptr);
    // Uses the signature as a string because the navigator is known here just as a QQuickItem,
    // with no C++ signal to point at. A signature that does not match makes the spy invalid, which
    // the next check catches.
    QSignalSpy closed(navigator, SIGNAL(pageClosed(QString, QVariant)));
    ASSERT_TRUE(closed.isValid());
    const auto depth = [&] { return navigator->property("depth").toInt(); };

    QMetaObject::invokeMethod(navigator, "pushRoute", Q_ARG(QString, core::routes::serviceDetail),
                              Q_ARG(QVariant, QVariant(QVariantMap{})));
    ASSERT_TRUE(waitFor([&] { return depth() == 2; }));
    bool went = false;
    QMetaObject::invokeMethod(navigator, "back", Q_RETURN_ARG(bool, went));
    EXPECT_TRUE(went);
    // Read with no wait after back(), so the report has to be made by the time that call returns.
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), core::routes::serviceDetail);
    // An invalid QVariant stands for no result, as opposed to a result that is merely empty.
    EXPECT_FALSE(closed.at(0).at(1).isValid());

    // A minimal page that has nothing but the signal through which a page asks to be closed with a
    // result.
    QQmlComponent closing(&engine());
    closing.setData("import QtQuick\nItem { signal closeRequested(var result) }",
                    QUrl(u"qrc:/closing.qml"_s));
    ASSERT_TRUE(closing.isReady()) << closing.errorString().toStdString();
    // Pushed as a component and not by route, so there is no route name to report; the name in its
    // report is the empty string.
    QMetaObject::invokeMethod(navigator, "pushPage", Q_ARG(QVariant, QVariant::fromValue(&closing)),
                              Q_ARG(QVariant, QVariant(QVariantMap{})));
    ASSERT_TRUE(waitFor([&] { return depth() == 2; }));
    QQuickItem *page = navigator->property("currentPage").value<QQuickItem *>();
    ASSERT_NE(page, nullptr);
    // Invoking a signal by its name emits it, as the page itself would do to close.
    QMetaObject::invokeMethod(page, "closeRequested",
                              Q_ARG(QVariant, QVariant(QVariantMap{{u"didMutate"_s, true}})));
    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));
    ASSERT_EQ(closed.size(), 2);
    EXPECT_EQ(closed.at(1).at(0).toString(), u""_s);
    EXPECT_EQ(closed.at(1).at(1).toMap().value(u"didMutate"_s), QVariant(true));

    QMetaObject::invokeMethod(navigator, "pushRoute", Q_ARG(QString, core::routes::serviceDetail),
                              Q_ARG(QVariant, QVariant(QVariantMap{})));
    QMetaObject::invokeMethod(navigator, "pushPage", Q_ARG(QVariant, QVariant::fromValue(&closing)),
                              Q_ARG(QVariant, QVariant(QVariantMap{})));
    ASSERT_TRUE(waitFor([&] { return depth() == 3; }));
    // Two pages lie above the root, so this one call must produce two reports and bring the total
    // from 2 to 4.
    QMetaObject::invokeMethod(navigator, "popToRoot", Q_RETURN_ARG(bool, went));
    EXPECT_TRUE(went);
    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));
    ASSERT_EQ(closed.size(), 4);
    // The component was on top, so it is reported first with its empty name, and the route's page
    // beneath it comes second.
    EXPECT_EQ(closed.at(2).at(0).toString(), u""_s);
    EXPECT_EQ(closed.at(3).at(0).toString(), core::routes::serviceDetail);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ShellView, AnUpdateAnswerThatIsNotTrueShowsTheNoticeForFourSeconds)
{
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    QQuickItem *notice = anywhere(u"updateNotice"_s);
    EXPECT_FALSE(notice->isVisible());
    // The harness answers false unless a test sets another value, and that answer is what brings
    // the notice up.
    shell->checkForUpdates();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_TRUE(textsUnder(notice).contains(u"Automatic updates are available in signed release builds."_s));
    // The four seconds are checked through the timer's interval and running state, so the test
    // does not have to sit through them.
    QObject *timer = root->findChild<QObject *>(u"updateNoticeTimer"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->property("interval").toInt(), 4000);
    EXPECT_TRUE(timer->property("running").toBool());
    // Emits the timer's signal by hand, which runs its handler at once and hides the notice.
    QMetaObject::invokeMethod(timer, "triggered");
    EXPECT_FALSE(notice->isVisible());
}

// The sidebar's "New folder" asks in the history's dialog: the field inside the 330-wide card,
// "Cancel" before "Save", and the name sent trimmed.
TEST_F(ShellView, NewFolderAsksForTheNameInTheSidebarDialog)
{
    // Goes through the dialog from the click that opens it to the name that arrives at the
    // createFolder service.
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    h.folderAnswer = true;
    QMetaObject::invokeMethod(anywhere(u"desktop-sidebar-new-folder"_s), "clicked");
    QQuickItem *field = nullptr;
    // More than one dialog field can carry this object name, so the right one is picked by being
    // visible and by its placeholder. The title and the two buttons are picked by visibility in
    // the same way.
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem *f : all(u"sidebarDialogField"_s))
            if (f->isVisible() && f->property("placeholderText").toString() == u"Folder name"_s)
                field = f;
        return field != nullptr;
    }));
    QQuickItem *title = nullptr;
    for (QQuickItem *t : all(u"sidebarDialogTitle"_s))
        if (t->isVisible())
            title = t;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), u"Create folder"_s);
    // The card has no name to search for here; it is reached as the title's grandparent, so a
    // change to the dialog's nesting has to be followed in this line.
    QQuickItem *card = title->parentItem() ? title->parentItem()->parentItem() : nullptr;
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->width(), 330);
    // Mapped into the card's coordinates, where the field fits if its left edge is at least 0 and
    // its right edge at most the card's width.
    const QRectF inCard = field->mapRectToItem(card, QRectF(0, 0, field->width(), field->height()));
    EXPECT_GE(inCard.left(), 0);
    EXPECT_LE(inCard.right(), card->width());
    QQuickItem *cancel = nullptr;
    QQuickItem *save = nullptr;
    for (QQuickItem *b : all(u"sidebarDialogCancel"_s))
        if (b->isVisible())
            cancel = b;
    for (QQuickItem *b : all(u"sidebarDialogSave"_s))
        if (b->isVisible())
            save = b;
    ASSERT_TRUE(cancel && save);
    // Compared in scene coordinates, since the two buttons need not share a parent.
    EXPECT_LT(cancel->mapToScene({0, 0}).x(), save->mapToScene({0, 0}).x());
    // The spaces on both sides are the point of the input: the fake records the name just as it
    // receives it, so "folder:Trips" appears only if the name was trimmed before the call.
    field->setProperty("text", u"  Trips  "_s);
    QMetaObject::invokeMethod(save, "clicked");
    ASSERT_TRUE(waitFor([&] { return h.chatCalls.contains(u"folder:Trips"_s); }));
}

TEST_F(ShellView, DestinationsAreBuiltOnFirstUseAndKeptAlive)
{
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    // Nothing has selected Scheduled yet, so its part of the page must not exist.
    EXPECT_EQ(anywhere(u"desktop-scheduled-navigator"_s), nullptr);
    shell->select(2);
    // Watches this very item: had the shell destroyed the page on leaving and made a new one
    // later, the pointer would turn null.
    QPointer<QQuickItem> scheduled = anywhere(u"desktop-scheduled-navigator"_s);
    ASSERT_FALSE(scheduled.isNull());
    EXPECT_TRUE(scheduled->isVisible());
    shell->select(3);
    // Leaving a destination hides its page but keeps it, together with whatever state it holds.
    ASSERT_FALSE(scheduled.isNull());
    EXPECT_FALSE(scheduled->isVisible());
    EXPECT_NE(anywhere(u"journeyPage"_s), nullptr);
}

// The chat page is made once the shell shows, hidden and not yet opened; the first visit to Work
// shows that page and opens it once.
TEST_F(ShellView, TheChatPageIsMadeAheadAndOpensOnTheFirstVisitToWork)
{
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    // Discover is showing, so nothing has asked for the chat page; it has to appear without a
    // visit to Work.
    ASSERT_TRUE(waitFor([&] { return anywhere(u"chatPage"_s) != nullptr; }));
    QPointer<QQuickItem> page = anywhere(u"chatPage"_s);
    EXPECT_FALSE(page->isVisible());
    // Making the page and opening it are separate steps; the chat controller must hear nothing of
    // a view until Work is shown.
    EXPECT_EQ(chatController.viewsOpened, 0);
    EXPECT_FALSE(chatController.page()->isOpen());

    shell->select(1);
    ASSERT_FALSE(page.isNull());
    // The visit must reuse the page made ahead. The same pointer and a count of one rule out a
    // second page made beside it.
    EXPECT_EQ(anywhere(u"chatPage"_s), page.data());
    EXPECT_EQ(all(u"chatPage"_s).size(), 1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(chatController.viewsOpened, 1);
    EXPECT_TRUE(chatController.page()->isOpen());
    shell->select(0);
    shell->select(1);
    // Still 1 after leaving Work and returning, because the page stays open behind the other
    // destinations.
    EXPECT_EQ(chatController.viewsOpened, 1);
}

// While the page made ahead is held, it makes one row of every kind off screen and drops them
// before it is first shown; a page made at its first showing makes none.
TEST_F(ShellView, TheHeldChatPageMakesARowOfEveryKindAndDropsItBeforeItShows)
{
    struct Case {
        const char *name;
        int initialIndex;
        int warmRows;
    };
    // Starting on Work makes the page at its first showing, so no rows are warmed. Starting on
    // Discover makes it ahead, and seven rows are expected.
    for (const Case &c : {Case{"made on Work", 1, 0}, Case{"made ahead on Discover", 0, 7}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one fake chat controller, so the count from the first must not carry
        // over into the second.
        chatController.viewsOpened = 0;
        QQuickItem *root = loadShell(c.initialIndex);
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(waitFor([&] { return anywhere(u"chatPage"_s) != nullptr; }));
        QPointer<QQuickItem> page = anywhere(u"chatPage"_s);
        if (c.warmRows > 0) {
            // Both halves are needed: the list of warm-up items is also empty before any are made,
            // and the count alone does not tell that they have been dropped.
            ASSERT_TRUE(waitFor([&] {
                return page->property("warmRows").toInt() > 0 && all(u"chatRowsWarmUp"_s).isEmpty();
            }));
            EXPECT_FALSE(page->isVisible());
            EXPECT_EQ(chatController.viewsOpened, 0);
            shell->select(1);
        }
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(chatController.viewsOpened, 1);
        // A few more turns after the page shows give a warm-up that starts late the chance to
        // appear, which would change the count or leave an item behind.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(page->property("warmRows").toInt(), c.warmRows);
        EXPECT_TRUE(all(u"chatRowsWarmUp"_s).isEmpty());
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
}

// The held page's warm-up rows are drawn by the window before they go, so their glyphs and pipelines
// are made then, and they stand outside the window's area, so nobody sees them.
TEST_F(ShellView, TheHeldChatPageHasItsWarmUpRowsDrawnOutsideTheWindowBeforeDroppingThem)
{
    int syncsWithRows = 0;
    int swapsWithRows = 0;
    bool seenInside = false;
    QObject guard; // declared after the counts, so its connections go before they do
    // Registered before loadShell(), so the connections exist from the window's first frame and no
    // early drawing is missed.
    onWindowMade([&](QQuickWindow &window) {
        // This signal comes once the items have been copied to the scene graph, while the GUI
        // thread is still held. The direct connection makes the lambda run at that moment, so it
        // sees the rows as this frame draws them; a queued call might come after they are gone.
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &guard,
            [&] {
                // The window's own area in scene coordinates, against which the position of the
                // rows is tested.
                const QRectF area(QPointF(0, 0), QSizeF(window.size()));
                for (QQuickItem *rows : all(u"chatRowsWarmUp"_s)) {
                    if (!rows->isVisible())
                        continue;
                    ++syncsWithRows;
                    // Stays true once set, so a single frame with the rows inside the window is
                    // enough to fail the test.
                    seenInside = seenInside || rows->mapRectToScene(rows->boundingRect()).intersects(area);
                }
            },
            Qt::DirectConnection);
        // Counts the frames presented after some sync has held the rows, which shows that drawing
        // went on to the end of a frame and did not stop at the sync.
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &guard, [&] { swapsWithRows += syncsWithRows > 0 ? 1 : 0; },
            Qt::DirectConnection);
    });
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitFor([&] { return anywhere(u"chatPage"_s) != nullptr; }));
    QPointer<QQuickItem> page = anywhere(u"chatPage"_s);
    ASSERT_TRUE(waitFor(
        [&] { return page->property("warmRows").toInt() > 0 && all(u"chatRowsWarmUp"_s).isEmpty(); }));
    // Without these two counts above zero, the check on the position would pass even if the rows
    // had never been drawn.
    EXPECT_GT(syncsWithRows, 0);
    EXPECT_GT(swapsWithRows, 0);
    EXPECT_FALSE(seenInside);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(chatController.viewsOpened, 0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Before they go, the warm-up rows have every face their texts are set in drawn with the characters
// answers are written in, one face more a frame, so each face's glyphs are cached by the first open;
// they are drawn into a small texture too, outside the window, as the composer's backdrop draws the list.
TEST_F(ShellView, TheHeldChatPagesWarmUpRowsDrawEveryFaceWithTheCharactersOneFaceAFrame)
{
    // The character codes 33 to 126, which are the 94 printable ASCII characters without the
    // space.
    const QString characters = [] {
        QString all;
        for (char16_t code = 33; code < 127; ++code)
            all += QChar(code);
        return all;
    }();
    QSet<QString> faces;
    int mostNewInOneSync = 0;
    int syncsIntoTexture = 0;
    bool textureInside = false;
    QObject guard; // declared after the record, so its connections go before it does
    onWindowMade([&](QQuickWindow &window) {
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &guard,
            [&] {
                for (QQuickItem *rows : all(u"chatRowsWarmUp"_s)) {
                    if (!rows->isVisible())
                        continue;
                    // Counts the faces that turn up for the first time in this sync; a face
                    // already drawn in an earlier frame adds nothing.
                    int added = 0;
                    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
                        // An item without a text property gives an empty string here, which does
                        // not start with the characters and is passed over.
                        const QString text = item->property("text").toString();
                        if (item->isVisible() && item->inherits("QQuickText") &&
                            text.startsWith(characters)) {
                            const QFont font = item->property("font").value<QFont>();
                            // Family, weight and slant together identify a face, as in
                            // "monospace/400", with "/italic" added for a slanted one.
                            const QString face = font.family() + u'/' + QString::number(font.weight()) +
                                                 (font.italic() ? u"/italic"_s : u""_s);
                            if (!faces.contains(face)) {
                                faces.insert(face);
                                ++added;
                            }
                        }
                        for (QQuickItem *child : item->childItems())
                            visit(child);
                    };
                    visit(rows);
                    // Keeps the largest step of the whole run, so one frame that brought two new
                    // faces would leave 2 here.
                    mostNewInOneSync = std::max(mostNewInOneSync, added);
                }
                const QRectF area(QPointF(0, 0), QSizeF(window.size()));
                for (QQuickItem *texture : all(u"chatRowsWarmUpTexture"_s)) {
                    // Several textures could carry the name; those counted are visible and take
                    // the warm-up rows themselves as their source.
                    const auto *source = texture->property("sourceItem").value<QQuickItem *>();
                    if (!texture->isVisible() || !source || source->objectName() != u"chatRowsWarmUp"_s)
                        continue;
                    ++syncsIntoTexture;
                    textureInside =
                        textureInside || texture->mapRectToScene(texture->boundingRect()).intersects(area);
                }
            },
            Qt::DirectConnection);
    });
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitFor([&] { return anywhere(u"chatPage"_s) != nullptr; }));
    QPointer<QQuickItem> page = anywhere(u"chatPage"_s);
    ASSERT_TRUE(waitFor(
        [&] { return page->property("warmRows").toInt() > 0 && all(u"chatRowsWarmUp"_s).isEmpty(); }));
    // The body family is read from the application, so the expected list follows whatever font the
    // test run has set.
    const QString body = QGuiApplication::font().family();
    // Eight faces in all: five of the body font, one monospace and two of InterDesktop. A text set
    // in a new face needs its entry here and a warm-up row that draws it.
    QStringList expected{body + u"/400"_s,      body + u"/500"_s,        body + u"/600"_s,
                         body + u"/700"_s,      body + u"/400/italic"_s, u"monospace/400"_s,
                         u"InterDesktop/400"_s, u"InterDesktop/500"_s};
    // A QSet has no fixed order, so both lists are sorted before they are compared. Joined into
    // one string, a mismatch prints both lists in full.
    QStringList drawn = faces.values();
    expected.sort();
    drawn.sort();
    EXPECT_EQ(drawn.join(u", "_s).toStdString(), expected.join(u", "_s).toStdString());
    // Exactly 1: zero would mean that no face was seen, and 2 that one frame had to take on the
    // glyphs of two faces.
    EXPECT_EQ(mostNewInOneSync, 1);
    EXPECT_GT(syncsIntoTexture, 0);
    EXPECT_FALSE(textureInside);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The held page is drawn once before its first showing, laid out at the size Work shows it at,
// disabled and outside the window's area, then hidden again in its slot; the first visit shows it there.
TEST_F(ShellView, TheHeldChatPageIsDrawnOnceOutsideTheWindowAtItsShownSizeBeforeItShows)
{
    // What the window saw of the held page. The counts and flags gather over all frames, while the
    // size is that of the last frame that drew it.
    struct Drawn {
        int syncs = 0;
        int swaps = 0;
        bool inside = false;
        bool enabled = false;
        QSizeF size;
    };
    Drawn drawn;
    QObject guard; // declared after the record, so its connections go before it does
    onWindowMade([&](QQuickWindow &window) {
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &guard,
            [&] {
                const QRectF area(QPointF(0, 0), QSizeF(window.size()));
                for (QQuickItem *page : all(u"chatPage"_s)) {
                    // Leaves out the page once it is really shown: it counts only while it is both
                    // visible and still marked as held.
                    if (!page->isVisible() || !page->property("held").toBool())
                        continue;
                    ++drawn.syncs;
                    drawn.inside =
                        drawn.inside || page->mapRectToScene(page->boundingRect()).intersects(area);
                    // Gathered like the position: if the page is enabled in just one of these
                    // frames, the check below fails.
                    drawn.enabled = drawn.enabled || page->isEnabled();
                    drawn.size = page->size();
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &guard, [&] { drawn.swaps += drawn.syncs > 0 ? 1 : 0; },
            Qt::DirectConnection);
    });
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitFor([&] { return anywhere(u"chatPage"_s) != nullptr; }));
    QPointer<QQuickItem> page = anywhere(u"chatPage"_s);
    // Waits for both the finished frame and the return to hiding, since the page is visible for a
    // moment while it is being drawn.
    ASSERT_TRUE(waitFor([&] { return drawn.swaps > 0 && !page->isVisible(); }));
    EXPECT_FALSE(drawn.inside);
    EXPECT_FALSE(drawn.enabled);
    // The stage that held the page outside the window must be gone once the drawing is over.
    EXPECT_TRUE(all(u"componentSlotStage"_s).isEmpty());
    EXPECT_EQ(chatController.viewsOpened, 0);
    EXPECT_FALSE(chatController.page()->isOpen());

    shell->select(1);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(all(u"chatPage"_s).size(), 1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(chatController.viewsOpened, 1);
    QQuickItem *work = anywhere(u"desktop-work"_s);
    ASSERT_NE(work, nullptr);
    // The page was shown elsewhere for its early drawing, so this makes sure that it is back in
    // its place inside Work.
    EXPECT_TRUE(work->isAncestorOf(page));
    EXPECT_TRUE(page->mapRectToScene(page->boundingRect())
                    .intersects(QRectF(QPointF(0, 0), QSizeF(window().size()))));
    // Equal sizes mean that the layout done ahead still fits when the page is shown.
    EXPECT_EQ(drawn.size, page->size());
    // Guards the comparison above, which two empty sizes would pass as well.
    EXPECT_GT(page->width(), 0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ShellView, TheHistoryAsksForTheNextPageNearTheEnd)
{
    QList<chat::Conversation> many;
    // Eighty rows make the list far taller than its view, so there is a position that is clearly
    // not near the end.
    for (int i = 0; i < 80; ++i)
        many << conversation(u"c-"_s + QString::number(i), u"Work "_s + QString::number(i));
    chat::ChatState::Changes s;
    s.conversations = many;
    // Replaces the state published in SetUp, and does so before the shell loads, so the list is
    // built from the long history.
    chatController.publish(
        chat::ChatUiState::of(chat::ChatState::initial(true, false).copyWith(s), false, {}));
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    QQuickItem *list = findVisual(anywhere(u"desktop-sidebar-history"_s), u"conversationList"_s);
    ASSERT_NE(list, nullptr);
    list->setProperty("contentY", 100);
    EXPECT_FALSE(chatController.actions.contains(u"more"_s)); // far from the end
    // The furthest the list can scroll: the height of its content less the height of its view.
    const qreal end = list->property("contentHeight").toReal() - list->height();
    // Stops 300 short of the end, so the next page must be asked for before the last row is
    // reached, and as soon as the position changes.
    list->setProperty("contentY", end - 300);
    EXPECT_TRUE(chatController.actions.contains(u"more"_s));
}

TEST_F(ShellView, AnEmptyHistoryOffersNewWork)
{
    // The initial state has no conversations, so publishing it takes away the three from SetUp.
    chatController.publish(chat::ChatUiState::of(chat::ChatState::initial(true, false), false, {}));
    QQuickItem *root = loadShell(1);
    ASSERT_NE(root, nullptr);
    QQuickItem *history = anywhere(u"desktop-sidebar-history"_s);
    EXPECT_TRUE(textsUnder(history).contains(u"No work yet"_s));
    QMetaObject::invokeMethod(findVisual(history, u"startNewWorkButton"_s), "clicked");
    // The button in the empty history goes through the shell, so the clearing shows in the
    // harness's calls.
    EXPECT_EQ(h.chatCalls.last(), u"clear"_s);
}

// A "/ChatPage" route opened while the shell lives: the bridge hands its intent to the shell.
TEST_F(ShellView, AChatRouteWhileTheShellLivesSwitchesToWorkAndLoadsThatConversation)
{
    // These hooks serve the navigation service made below, not the shell, whose own route table is
    // built from the harness's routeHooks.
    core::RouteHooks hooks;
    hooks.isLoggedIn = [] { return true; };
    h.intents.installRouteHooks(hooks);
    QQuickItem *root = loadShell(0);
    ASSERT_NE(root, nullptr);
    // Visiting Work and leaving it again means that the route arrives while the chat is already
    // open but out of sight.
    shell->select(1); // Work built with the open chat
    shell->select(0);
    core::NavigatorKey key;
    // The navigation service works through this key, so the loaded page is attached to it before
    // the route is sent.
    key.attach(root);
    auto left = core::QentNavigationService(key, std::make_shared<core::RouteGenerator>(std::move(hooks)))
                    .toWithParameters(core::routes::chatPage, QVariantMap{{u"conversationId"_s, u"c-1"_s}});
    ASSERT_TRUE(left.has_value());
    // The shell must still be on Discover when the navigation call returns; the switch comes
    // through the event loop, which the wait below runs.
    EXPECT_EQ(shell->state().index, 0); // after the next turn, not at once
    ASSERT_TRUE(waitFor([&] { return shell->state().index == 1; }));
    // The conversation is fetched through loadConversation, recorded as "load:", and not through
    // openConversation, which would read "open:".
    EXPECT_EQ(h.chatCalls.last(), u"load:c-1"_s);
    EXPECT_EQ(shell->state().chatArgs.value(u"conversationId"_s).toString(), u"c-1"_s);
}

// For pages loaded on their own, with no shell or chat behind them.
class PageView : public QmlTest {};

TEST_F(PageView, ExternalChatShowsTelegramOnAndWhatsAppOff)
{
    QQuickItem *root = load("import QtQuick\nimport Osvara.Integrations\nIntegrationPage {}", {}, {900, 600});
    ASSERT_NE(root, nullptr);
    QQuickItem *telegram = root->findChild<QQuickItem *>(u"integration-toggle-telegram"_s);
    QQuickItem *whatsApp = root->findChild<QQuickItem *>(u"integration-toggle-whatsapp"_s);
    ASSERT_TRUE(telegram && whatsApp);
    // The button names what a press would do, so "Disable" stands for a channel that is on and
    // "Enable" for one that is off.
    EXPECT_EQ(telegram->property("text").toString(), u"Disable"_s);
    EXPECT_EQ(whatsApp->property("text").toString(), u"Enable"_s);
    EXPECT_EQ(findVisual(root, u"page-shell-title"_s)->property("text").toString(), u"External Chat"_s);
    screenshot(u"integration_page.png"_s);
    QMetaObject::invokeMethod(whatsApp, "clicked");
    EXPECT_EQ(whatsApp->property("text").toString(), u"Disable"_s);
    EXPECT_EQ(telegram->property("text").toString(), u"Disable"_s); // only its own card
}

TEST_F(PageView, ManageFilesSaysThereAreNoFilesYet)
{
    QQuickItem *root = load("import QtQuick\nimport Osvara.Files\nFilesPage {}", {}, {900, 600});
    ASSERT_NE(root, nullptr);
    QStringList texts;
    // Hidden texts are gathered as well, since this walk does not look at visibility the way
    // textsUnder() does.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
        if (i->inherits("QQuickText"))
            texts << i->property("text").toString();
        for (QQuickItem *c : i->childItems())
            walk(c);
    };
    walk(root);
    EXPECT_TRUE(texts.contains(u"Manage files"_s));
    EXPECT_TRUE(texts.contains(u"No files yet"_s));
    EXPECT_TRUE(texts.contains(u"Files created by Computer tasks will appear here."_s));
    screenshot(u"files_page.png"_s);
}

TEST_F(PageView, TheLeadingButtonsCloseTheirPage)
{
    // A small stack with an empty first page and an open() function, so that a page under test has
    // something to close back to.
    QQuickItem *root =
        load("import QtQuick\nimport QtQuick.Controls.Basic\nimport Osvara.Integrations\n"
             "import Osvara.Files\n"
             "StackView { id: s; initialItem: Item {}\n"
             "  function open(which: string) { s.push(which === \"files\" ? files : integrations) }\n"
             "  Component { id: files; FilesPage {} }\n"
             "  Component { id: integrations; IntegrationPage {} } }",
             {}, {900, 600});
    ASSERT_NE(root, nullptr);
    // Each page is paired with the label expected on its leading button. The same stack serves
    // both, one after the other.
    for (const auto &[page, label] : {std::pair{"integrations", "back"}, std::pair{"files", "close"}}) {
        SCOPED_TRACE(page);
        QMetaObject::invokeMethod(root, "open", Q_ARG(QString, QString::fromUtf8(page)));
        ASSERT_TRUE(waitFor([&] { return root->property("depth").toInt() == 2; }));
        // Read after the push has taken effect, so the search for the button starts in the page
        // just opened and not in the one beneath.
        QQuickItem *current = root->property("currentItem").value<QQuickItem *>();
        QQuickItem *leading = findVisual(current, u"page-shell-leading"_s);
        ASSERT_NE(leading, nullptr);
        EXPECT_EQ(leading->property("label").toString(), QString::fromUtf8(label));
        QMetaObject::invokeMethod(leading, "clicked");
        // The press must take the page off the stack, which also puts the depth back to 1 for the
        // next pair.
        ASSERT_TRUE(waitFor([&] { return root->property("depth").toInt() == 1; }));
    }
}

} // namespace
