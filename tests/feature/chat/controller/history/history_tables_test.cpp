/*
 * Checks the pieces of the history that work without a controller: icon choice, grouping and
 * search, the text index, the drop rule and the menu entries. Many tests are tables, with one
 * small struct per case and one body that runs them. Layouts and menus are first flattened into
 * string lists, so a single comparison covers content and order and a failure prints the whole
 * result.
 */
#include "feature/chat/controller/history/conversation_history_layout.h"
#include "feature/chat/controller/history/sidebar_context_menu_item.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "history_builders.h"
#include "theme_pixels.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::conversation;
using osvara::test::folder;

namespace {

struct IconCase {
    const char *text;
    int rule; // 1-based; 0 for the default
};

class IconTable : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconTable, FirstMatchingRuleWins)
{
    const WorkHistoryIconPresentation expected =
        GetParam().rule == 0 ? WorkHistoryIconResolver::defaultPresentation()
                             : WorkHistoryIconResolver::rules().at(GetParam().rule - 1).presentation;
    EXPECT_EQ(WorkHistoryIconResolver::resolve(QString::fromUtf8(GetParam().text)), expected)
        << GetParam().text;
}

// Empty and blank texts get the default. "Rapid prototype" does too: the letters "api" inside a
// word do not earn the rule that "Fix API client" gets. The last two texts have several spaces or
// a line break between words and must still find their rule.
INSTANTIATE_TEST_SUITE_P(Texts, IconTable,
                         ::testing::Values(IconCase{"", 0}, IconCase{"   ", 0},
                                           IconCase{"Build the landing page", 1},
                                           IconCase{"Fix API client", 2}, IconCase{"Sunday cooking", 3},
                                           IconCase{"Weekly emails", 0}, IconCase{"E-Commerce launch", 10},
                                           IconCase{"Rapid prototype", 0},
                                           IconCase{"AI agents for sales", 20}, IconCase{"Travel", 15},
                                           IconCase{"A Qt   widget", 2}, IconCase{"Real\nEstate deals", 14}));

TEST(IconTableTest, DefaultAndTableShape)
{
    const WorkHistoryIconPresentation d = WorkHistoryIconResolver::defaultPresentation();
    EXPECT_EQ(d.codePoint, char32_t(0xE116));
    EXPECT_EQ(d.background, QColor(u"#24262D"_s));
    // The cases above name rules by position, so a rule put in anywhere but at the end shifts the
    // numbers after it.
    ASSERT_EQ(WorkHistoryIconResolver::rules().size(), 21);
    qsizetype keywords = 0;
    for (const auto &rule : WorkHistoryIconResolver::rules())
        keywords += rule.keywords.size();
    // A total over all the rules, so a keyword added or lost in one of them shows here and the
    // number has to be updated with it.
    EXPECT_EQ(keywords, 98);
    EXPECT_TRUE(WorkHistoryIconResolver::matches(u"a landing page"_s, u"landing page"_s));
    // A keyword has to end where a word ends, and "cook" is followed by more letters here.
    EXPECT_FALSE(WorkHistoryIconResolver::matches(u"cooking"_s, u"cook"_s));
}

// Every pair of the table: the dark theme keeps its pair; the light theme's tile is a light tint and
// its glyph a darker colour of the dark glyph's hue, readable on the tile.
TEST(IconTableTest, EachPresentationHasAReadablePairInEachTheme)
{
    // The default belongs to no rule, so it is put in by hand; with the 21 rules this makes 22
    // pairs.
    QList<WorkHistoryIconPresentation> all = {WorkHistoryIconResolver::defaultPresentation()};
    for (const auto &rule : WorkHistoryIconResolver::rules())
        all << rule.presentation;
    for (const WorkHistoryIconPresentation &p : all) {
        SCOPED_TRACE(p.foreground.name().toStdString());
        EXPECT_EQ(p.foregroundIn(true), p.foreground);
        EXPECT_EQ(p.backgroundIn(true), p.background);
        const QColor glyph = p.foregroundIn(false), tile = p.backgroundIn(false);
        EXPECT_NE(tile, p.background);
        // QColor gives lightness from 0 to 255, so 200 is about 78 percent.
        EXPECT_GE(tile.lightness(), 200) << tile.name().toStdString();
        EXPECT_LT(glyph.lightness(), p.foreground.lightness()) << glyph.name().toStdString();
        EXPECT_GE(osvara::test::contrast(glyph, tile), 4.5)
            << glyph.name().toStdString() << " on " << tile.name().toStdString();
        // The dark pair has to meet the same contrast bound as the light one.
        EXPECT_GE(osvara::test::contrast(p.foreground, p.background), 4.5);
        // The hue of a nearly grey colour says little, and Qt returns -1 for one with no hue at
        // all, so hues are compared for clearly coloured glyphs.
        if (p.foreground.hslSaturation() > 60) {
            const int turn = std::abs(glyph.hslHue() - p.foreground.hslHue());
            // Hue is a circle of 360 degrees, so the shorter way round counts: 355 and 3 differ by
            // 352 as numbers, but by 8 on the circle, which still passes.
            EXPECT_LE(std::min(turn, 360 - turn), 8) << glyph.name().toStdString();
            const int tileTurn = std::abs(tile.hslHue() - p.foreground.hslHue());
            EXPECT_LE(std::min(tileTurn, 360 - tileTurn), 8) << tile.name().toStdString();
        }
    }
}

// Writes a layout as one string per folder, in order, such as "f1[c1,abc-777]". The group outside
// folders comes last and is written even when empty, as "unfiled[]". A conversation without an id
// shows as "?".
QStringList keysOf(const history::HistoryLayout &layout)
{
    QStringList out;
    for (const auto &group : layout.folders) {
        QStringList ids;
        for (const auto &c : group.conversations)
            ids << c->id.value_or(u"?"_s);
        out << group.folderId + u'[' + ids.join(u',') + u']';
    }
    QStringList ids;
    for (const auto &c : layout.unfiled)
        ids << c->id.value_or(u"?"_s);
    out << u"unfiled["_s + ids.join(u',') + u']';
    return out;
}

struct GroupCase {
    const char *label;
    const char *search;
    QStringList expected;
};

class Grouping : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Grouping, FiltersAndGroups)
{
    // Ids are matched without their outer spaces: " f1 " finds f1, and c3 finds the folder given
    // as " f2 ". The folder "gone" does not exist, so c4 counts as outside folders.
    const QList<Conversation> conversations = {
        conversation("c1", "Marketing Plan", "f1"),
        conversation("c2", "Budget", nullptr, "plan the budget"),
        conversation("c3", "Trip", "f2"),
        conversation("c4", "Orphan", "gone"),
        conversation("abc-777", nullptr, " f1 ", "hello"),
    };
    const QList<ConversationFolder> folders = {folder("f1", "Work"), folder(" f2 ", "Travel plans"),
                                               folder("f3", "Empty")};
    EXPECT_EQ(
        keysOf(history::layoutHistory(conversations, folders, false, QString::fromUtf8(GetParam().search))),
        GetParam().expected);
}

// Take " PLAN", which is trimmed and compared without case. c1 matches by name and c2 by its first
// message. f2 stays because of its own name, "Travel plans", but is empty since c3 does not match.
// f3 matches in no way and goes. With a blank search nothing is filtered, so the empty f3 is
// listed.
INSTANTIATE_TEST_SUITE_P(
    Searches, Grouping,
    ::testing::Values(
        GroupCase{"none", "", {u"f1[c1,abc-777]"_s, u"f2[c3]"_s, u"f3[]"_s, u"unfiled[c2,c4]"_s}},
        GroupCase{"spaces", "   ", {u"f1[c1,abc-777]"_s, u"f2[c3]"_s, u"f3[]"_s, u"unfiled[c2,c4]"_s}},
        GroupCase{"plan", " PLAN", {u"f1[c1]"_s, u"f2[]"_s, u"unfiled[c2]"_s}},
        GroupCase{"id_part", "777", {u"f1[abc-777]"_s, u"unfiled[]"_s}},
        GroupCase{"folder_name_only", "empty", {u"f3[]"_s, u"unfiled[]"_s}},
        GroupCase{"orphan", "orphan", {u"unfiled[c4]"_s}}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(GroupingTest, FoldersSharingAnIdGroupUnderTheFirstShown)
{
    const QList<Conversation> conversations = {conversation("c1", "Budget", " f1"),
                                               conversation("c2", "Orphan", "f9")};
    // "f1" and "f1 " are the same id once trimmed, so two folders claim c1.
    const QList<ConversationFolder> folders = {folder("f1", "Work"), folder("f1 ", "Plans")};
    const auto keys = [&](const char *search) {
        return keysOf(history::layoutHistory(conversations, folders, false, QString::fromUtf8(search)));
    };
    // Both folders are listed, but c1 goes under the first and does not appear twice.
    EXPECT_EQ(keys(""), (QStringList{u"f1[c1]"_s, u"f1[]"_s, u"unfiled[c2]"_s}));
    EXPECT_EQ(keys("budget"), (QStringList{u"f1[c1]"_s, u"f1[]"_s, u"unfiled[]"_s}));
    // The second folder is listed for its name alone. c1 is called "Budget" and does not match, so
    // the folder is shown empty.
    EXPECT_EQ(keys("plans"), (QStringList{u"f1[]"_s, u"unfiled[]"_s}));
    EXPECT_EQ(keys("orphan"), (QStringList{u"unfiled[c2]"_s}));
}

// The search over one state's folded texts: a hit counts only inside one field (name, first
// message, last message or id), also where the fields lie side by side, and a list of candidates
// narrows the test without changing the answer.
struct IndexCase {
    const char *query;
    QList<qsizetype> expected;
};

class SearchIndexTable : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SearchIndexTable, AHitCountsInsideOneField)
{
    // In x0 the name ends in "c" and the first message starts with "d", so "cd" would appear only
    // if the two fields ran together. In x2 "ab" and "c" set the same trap for "bc".
    QList<Conversation> conversations = {conversation("x0", "abc", nullptr, "def"),
                                         conversation("x1", nullptr, nullptr, nullptr, "CD"),
                                         conversation("x2", "ab", nullptr, "c", "cdcd"),
                                         conversation("abcd", "  "), conversation(nullptr, "Fix")};
    // Positions 5 to 44 match none of the queries, so searching all of them must give the same
    // answer as searching the first five.
    for (int i = 0; i < 40; ++i)
        conversations << conversation(QByteArray("z" + QByteArray::number(i)).constData(), "zzz");
    const history::HistorySearchIndex index(conversations, {});
    const QString query = QString::fromUtf8(GetParam().query);
    EXPECT_EQ(index.matching(query), GetParam().expected) << GetParam().query;
    // Holds the position of each expected hit, so limiting the search to it must not lose one.
    const QList<qsizetype> few = {0, 1, 2, 3, 4};
    EXPECT_EQ(index.matching(query, &few), GetParam().expected) << GetParam().query;
}

// "cd" finds x1 without regard to case, x2 once although it occurs there twice, and position 3
// through its id. "dcd" is found in "cdcd" from the second letter on, so a search must not skip
// ahead after a partial hit.
INSTANTIATE_TEST_SUITE_P(Queries, SearchIndexTable,
                         ::testing::Values(IndexCase{"cd", {1, 2, 3}}, IndexCase{"bc", {0, 3}},
                                           IndexCase{"cdef", {}}, IndexCase{"fx", {}},
                                           IndexCase{"c", {0, 1, 2, 3}}, IndexCase{"x", {0, 1, 2, 4}},
                                           IndexCase{"fix", {4}}, IndexCase{"abcd", {3}},
                                           IndexCase{"dcd", {2}}));

TEST(GroupingTest, LoadingAndEmptyStates)
{
    using View = history::HistoryLayout::View;
    EXPECT_EQ(history::layoutHistory({}, {}, false, {}).view, View::NoWork);
    // A search text makes no difference when there is nothing to search: the view is NoWork, not
    // NoMatch.
    EXPECT_EQ(history::layoutHistory({}, {}, false, u"x"_s).view, View::NoWork);
    // Loading comes first, even with a conversation present and a text that it does not contain.
    EXPECT_EQ(history::layoutHistory({conversation("c")}, {}, true, u"x"_s).view, View::Loading);
    EXPECT_EQ(history::layoutHistory({conversation("c", "A")}, {}, false, u"zzz"_s).view, View::NoMatch);
    // One folder is enough for a list, even if it has no conversations.
    EXPECT_EQ(history::layoutHistory({}, {folder("f")}, false, {}).view, View::List);
    EXPECT_EQ(history::layoutHistory({conversation(nullptr)}, {folder(nullptr)}, false, {}).view, View::List);
}

struct DropCase {
    // The folder the dragged conversation comes from; empty means that it is outside folders.
    const char *payloadFolder;
    std::optional<const char *> section; // none: outside folders
    bool accepted;
};

class DropRules : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropRules, AcceptsOnlyAChangeOfFolder)
{
    const auto &p = GetParam();
    const std::optional<QString> section =
        p.section ? std::optional<QString>(QString::fromUtf8(*p.section)) : std::nullopt;
    EXPECT_EQ(history::acceptsDrop(QString::fromUtf8(p.payloadFolder), section), p.accepted);
}

// A drop has to change something: outside to outside and "a" to "a" are refused. The source " a "
// is refused on "a" as well, because outer spaces do not count.
INSTANTIATE_TEST_SUITE_P(Table, DropRules,
                         ::testing::Values(DropCase{"", "a", true}, DropCase{"", std::nullopt, false},
                                           DropCase{"a", "a", false}, DropCase{" a ", "a", false},
                                           DropCase{"a", "b", true}, DropCase{"a", std::nullopt, true}));

// One string per entry, in menu order, as "value=label", with "!" at the end when the entry is
// destructive.
QStringList valuesOf(const QList<SidebarContextMenuItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.value + u'=' + item.label + (item.destructive ? u"!"_s : QString());
    return out;
}

TEST(MenuEntriesTest, ConversationActionsFollowJourneyAndFolders)
{
    // With both flags off, the goal and move entries are left out. Both on adds them around
    // rename, and delete stays last.
    EXPECT_EQ(valuesOf(SidebarContextMenuItem::conversationActions(false, false)),
              (QStringList{u"rename=Rename"_s, u"delete=Delete!"_s}));
    EXPECT_EQ(valuesOf(SidebarContextMenuItem::conversationActions(true, true)),
              (QStringList{u"goal=Change linked goal"_s, u"rename=Rename"_s, u"move=Move to folder"_s,
                           u"delete=Delete!"_s}));
    EXPECT_EQ(valuesOf(SidebarContextMenuItem::folderActions()),
              (QStringList{u"new=New work"_s, u"rename=Rename"_s, u"delete=Delete!"_s}));
}

TEST(MenuEntriesTest, MoveMenuLeavesOutTheCurrentFolder)
{
    const QList<ConversationFolder> folders = {folder("f1", " Work "), folder("f2"), folder("  ", "No id")};
    // The current folder is recognised despite its outer spaces. "No folder" has an empty id after
    // the colon and leads the list.
    EXPECT_EQ(valuesOf(SidebarContextMenuItem::moveToFolder(folders, u" f1 "_s)),
              (QStringList{u"folder:=No folder"_s, u"folder:f2=Untitled folder"_s}));
    // A conversation outside folders is not offered "No folder", as that would change nothing.
    EXPECT_EQ(valuesOf(SidebarContextMenuItem::moveToFolder(folders, QString())),
              (QStringList{u"folder:f1=Work"_s, u"folder:f2=Untitled folder"_s}));
    // When the current folder is the single one, taking the conversation out of it is still
    // possible.
    EXPECT_EQ(valuesOf(SidebarContextMenuItem::moveToFolder({folder("only", "Only")}, u"only"_s)),
              (QStringList{u"folder:=No folder"_s}));
}

} // namespace
