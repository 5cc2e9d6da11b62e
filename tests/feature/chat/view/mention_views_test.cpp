// The composer's agent views over the real composer and mention controllers on a fake catalog:
// the picker with its row actions, highlight, scroll hint and empty search; a chip in the field
// that one Backspace removes; the quick-action popover with its agent rail; the model picker.
// Any QML warning fails; each state leaves a picture for a person to look at.
#include "fake_composer_ports.h"
#include "fake_product_education.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/composer_mini_app/agent_fixtures.h"
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/view/mention_text_document.h"
#include "local_http_server.h"
#include "qml_test.h"
#include "wait.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QQuickTextDocument>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Agents without logos draw the cube; the test network has no hosts.
store::ServicePack agent(const QString &id, const QString &name, const QString &kind = u"ready"_s)
{
    // The full name is needed to reach the shared fixture, as this helper has the same short name.
    // The last argument replaces the manifest with one whose logo address is empty.
    return osvara::chat::test::agent(id, name, kind, {{u"manifest"_s, QJsonObject{{u"logoUrl"_s, u""_s}}}});
}

// Collects an item and all its visual descendants, parents before children; null gives an empty
// list. It follows childItems rather than QObject children, so it finds items by where they are
// drawn, whoever owns them.
QList<QQuickItem *> everyMentionItem(QQuickItem *from)
{
    QList<QQuickItem *> out;
    if (!from)
        return out;
    out << from;
    for (QQuickItem *child : from->childItems())
        out << everyMentionItem(child);
    return out;
}

// Holds real controllers wired to fake services. A test loads a scene, drives it through the
// helpers below, and then reads the controllers' state, the shown texts or what the fakes
// recorded. Lookups that depend on bindings or animations go through waitFor.
class MentionViewsTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // All five names and ids begin with "res", so both "@re" and "@res" match the whole list.
        // The kinds differ so that different row actions appear; the two ready agents, first and
        // last, are the ones that can be added.
        catalog.set({agent(u"research"_s, u"Research Assistant"_s),
                     agent(u"resume"_s, u"Resume Writer"_s, u"disabled"_s),
                     agent(u"reservations"_s, u"Reservations"_s, u"notReady"_s),
                     agent(u"resale"_s, u"Resale Scout"_s, u"notEntitled"_s),
                     agent(u"restaurants"_s, u"Restaurant Finder"_s)});
        mentions = std::make_unique<ComposerMiniAppController>(catalog);
        ModelStrengthController::Services ms;
        // Hands out the future of a member promise, so the test decides when the strength options
        // arrive.
        ms.fetchOptions = [this] { return options.future(); };
        // Records the choice and returns a future that nothing here resolves, so tests check what
        // was sent and not what came back.
        ms.update = [this](const QString &s) {
            sentStrengths << s;
            return core::Promise<RestResult>().future();
        };
        strength = std::make_unique<ModelStrengthController>(ms);
        // The composer gets plain pointers to fixture members and lambdas that capture this, so
        // the fixture's members must outlive it.
        ChatComposerController::Services s;
        s.chat = &chat;
        s.uploader = &uploads;
        s.clipboard = &clipboard;
        s.workspace = &workspace;
        s.replyContext = &replyContext;
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.recorder = &recorder;
        s.permission = &permission;
        s.transcribe = [](const QString &, const QString &) { return core::Promise<RestResult>().future(); };
        s.showError = [this](const QString &m) { errors << m; };
        // Reports the notice as already seen, so it does not come between a test and the field.
        s.privacyNoticeSeen = [] { return true; };
        s.temporaryDirectory = [this] { return dir.path(); };
        // The mention and strength controllers must exist by now, because their raw pointers are
        // copied out of the unique_ptrs here.
        s.mentions = mentions.get();
        s.modelStrength = strength.get();
        s.browseAgents = [this] { ++browsed; };
        s.openScheduledTasks = [this] { ++scheduled; };
        s.education = &education;
        composer = std::make_unique<ChatComposerController>(s);
    }
    // The base runs first, while the controllers the scene was given still exist. Then the
    // composer goes before the mention controller whose pointer it holds.
    void TearDown() override
    {
        QmlTest::TearDown();
        composer.reset();
        mentions.reset();
    }

    // The field is anchored to the bottom of a 760 by 560 scene, which leaves the room above it
    // for the picker, the popover and the tips. The controller is a required property, so it has
    // to be passed at creation and cannot be set afterwards.
    QQuickItem *loadField()
    {
        return load(
            "import QtQuick\nimport Osvara.Chat\nimport Osvara.Chat.Controller\n"
            "Rectangle {\n  id: root\n  required property ChatComposerController composerObject\n"
            "  color: \"#111216\"\n"
            "  MessageInputField {\n    objectName: \"field\"\n    anchors.bottom: parent.bottom\n"
            "    anchors.left: parent.left\n    anchors.right: parent.right\n    anchors.margins: 14\n"
            "    composer: root.composerObject\n  }\n}",
            {{u"composerObject"_s, QVariant::fromValue(composer.get())}}, {760, 560});
    }
    QQuickItem *input() { return find<QQuickItem>(u"messageInput"_s); }
    // Replaces the whole text in one step, without key events, and puts the caret after the last
    // character, where typing would leave it: 3 for "@re".
    void type(const QString &text)
    {
        input()->setProperty("text", text);
        input()->setProperty("cursorPosition", int(text.size()));
    }
    // Sends a press and a release straight to the input item, so the window needs no active focus.
    // sendEvent delivers before it returns and takes no ownership, which is why the events can
    // live on the stack.
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(input(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QCoreApplication::sendEvent(input(), &release);
    }
    // Lists the texts a person could see now, from the window's content item down, so popups in
    // the same window are included. It takes a snapshot and does not wait.
    QStringList shownTexts()
    {
        QStringList texts;
        for (QQuickItem *item : everyMentionItem(window().contentItem())) {
            // isVisible stays true for an item inside a slot collapsed to zero size. The walk up
            // the parents therefore also rejects items under a clipping ancestor without width or
            // height, such as a closed rail.
            bool shown = item->isVisible() && item->opacity() > 0;
            for (QQuickItem *p = item->parentItem(); shown && p; p = p->parentItem())
                shown = p->isVisible() && !(p->clip() && (p->height() <= 0 || p->width() <= 0));
            if (!shown)
                continue;
            // The classes are compared by name because their headers are private to Qt. inherits
            // also accepts subclasses, so the various button types are covered.
            if (item->inherits("QQuickText") || item->inherits("QQuickAbstractButton"))
                texts << item->property("text").toString();
        }
        return texts;
    }
    // Waits until some item's whole text equals the given one; a longer text that merely contains
    // it does not count. Gives false if that does not happen in time.
    bool isShown(const QString &text)
    {
        return osvara::test::waitFor([&] { return shownTexts().contains(text); });
    }
    // Counts at once, so call it after isShown has confirmed that the view is there.
    int countShown(const QString &text) { return int(shownTexts().count(text)); }
    // Lets the running animations settle, then saves the picture as mention_<name>.png. The
    // results of the waits are ignored: after a timeout the picture is still taken, showing
    // whatever state was reached.
    void shoot(const QString &name)
    {
        // The picker's slot grows over 300 ms.
        osvara::test::waitFor([&] {
            // A scene without a picker, or with a hidden one, counts as settled at once.
            auto *slot = find<QQuickItem>(u"pickerSlot"_s);
            auto *panel = find<QQuickItem>(u"miniAppMentionPicker"_s);
            return !slot || !panel || !panel->isVisible() || qAbs(slot->height() - panel->height()) < 0.5;
        });
        // The popover fades in over 150 ms and the agent rail opens over 180 ms.
        osvara::test::waitFor([&] {
            // Opacity multiplies down the tree, so the sheet is fully drawn only when it and all
            // its ancestors have reached 1.
            for (QQuickItem *sheet : all(u"quickActionSheet"_s))
                for (QQuickItem *p = sheet; p; p = p->parentItem())
                    if (p->opacity() < 1)
                        return false;
            for (QQuickItem *chooser : all(u"agentChooser"_s)) {
                const auto *column =
                    chooser->childItems().isEmpty() ? nullptr : chooser->childItems().first();
                // A closed rail has height 0 and needs no waiting. An open one is ready when its
                // height is within half a pixel of its column's natural height.
                const bool open = chooser->height() > 0;
                if (open && column && qAbs(chooser->height() - column->implicitHeight()) > 0.5)
                    return false;
            }
            return true;
        });
        QCoreApplication::processEvents();
        EXPECT_TRUE(screenshot(u"mention_"_s + name + u".png"_s));
    }
    // Called at the end of a test, so that warnings from all its earlier steps are counted; the
    // text is printed on failure.
    void noWarnings() { EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString(); }

    QTemporaryDir dir;
    // Declared before the mention controller built on it, so it is destroyed after it.
    osvara::chat::test::FakeAgentCatalog catalog;
    osvara::test::FakeEducation education;
    std::unique_ptr<ComposerMiniAppController> mentions;
    // Left unresolved except in the model picker test, which answers it by hand.
    core::Promise<RestResult> options;
    QStringList sentStrengths;
    std::unique_ptr<ModelStrengthController> strength;
    osvara::test::FakeScheduler clock;
    osvara::test::FakeComposerChat chat;
    osvara::test::FakeComposerUploader uploads;
    osvara::test::FakeComposerClipboard clipboard;
    osvara::test::FakeAudioRecorder recorder;
    osvara::test::FakeMicrophonePermission permission;
    osvara::test::RecordingHaptics haptics;
    WorkspaceSlots workspace;
    ScheduledReplyContextProvider replyContext;
    QStringList errors;
    int browsed = 0;
    int scheduled = 0;
    // Declared last and therefore destroyed first, before the members its services point to, even
    // if TearDown did not get to run.
    std::unique_ptr<ChatComposerController> composer;
};

TEST_F(MentionViewsTest, PickerListsEachAgentWithItsActionAndTheHighlight)
{
    ASSERT_NE(loadField(), nullptr);
    type(u"@re"_s);
    ASSERT_TRUE(isShown(u"Agents"_s));
    EXPECT_TRUE(isShown(u"Research Assistant"_s));
    // At least one and not exactly two, since the second ready agent is the last of five and may
    // lie below the visible rows.
    EXPECT_GE(countShown(u"Add"_s), 1);
    EXPECT_TRUE(isShown(u"Enable"_s));
    EXPECT_TRUE(isShown(u"View"_s));
    EXPECT_TRUE(isShown(u"Scroll to see more Agents"_s));
    key(Qt::Key_Down);
    // The index counts from 0 and starts on the first row, so one press of Down gives 1. The row
    // model must agree with the state, which the next check covers.
    EXPECT_EQ(mentions->state().activeIndex, 1);
    EXPECT_TRUE(mentions->matchRows()->rows().at(1).highlighted);
    shoot(u"picker"_s);
    // Four matches: no hint.
    type(u"@res"_s);
    catalog.set(catalog.state.packs.mid(0, 4));
    // The hint was seen earlier in this test, so its absence now shows that it went away and not
    // that it had yet to appear.
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return !shownTexts().contains(u"Scroll to see more Agents"_s); }));
    noWarnings();
}

TEST_F(MentionViewsTest, PickerDrawsAnSvgLogo)
{
    // Logos come from the server's addresses, so the picture is served over loopback http.
    osvara::test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer(u"/research.svg"_s,
                  "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                  "<rect width='10' height='10' fill='#33AA55'/></svg>",
                  "image/svg+xml");
    // With the query the address no longer ends in ".svg", so the logo must be recognised without
    // relying on the end of the address.
    const QString address = server.url(u"/research.svg"_s).toString() + u"?v=2"_s;
    catalog.set({osvara::chat::test::agent(u"research"_s, u"Research Assistant"_s, u"ready"_s,
                                           {{u"manifest"_s, QJsonObject{{u"logoUrl"_s, address}}}})});
    ASSERT_NE(loadField(), nullptr);
    type(u"@re"_s);
    ASSERT_TRUE(isShown(u"Research Assistant"_s));
    QQuickItem *logo = nullptr;
    // The file arrives over http some time after the row is shown, so this waits for a visible
    // logo that reports itself as drawn.
    ASSERT_TRUE(osvara::test::waitFor([&] {
        for (QQuickItem *item : all(u"serviceLogo"_s))
            if (item->isVisible() && item->property("drawn").toBool())
                logo = item;
        return logo != nullptr;
    }));
    // The logo must be drawn as a vector picture; being drawn at all is not enough.
    EXPECT_TRUE(logo->property("vector").toBool());
    shoot(u"picker_svg_logo"_s);
    noWarnings();
}

TEST_F(MentionViewsTest, EmptySearchOffersTheStore)
{
    ASSERT_NE(loadField(), nullptr);
    type(u"@zzz"_s);
    ASSERT_TRUE(isShown(u"No Agents found for that search."_s));
    EXPECT_TRUE(isShown(u"Browse all Agents"_s));
    shoot(u"picker_empty"_s);
    QQuickItem *browse = nullptr;
    for (QQuickItem *item : all(u"browseAllAgents"_s))
        browse = item;
    ASSERT_NE(browse, nullptr);
    // Invoking the signal runs its handlers directly, without a mouse event or a position, so the
    // counter can be read on the next line.
    QMetaObject::invokeMethod(browse, "clicked");
    EXPECT_EQ(browsed, 1);
    EXPECT_FALSE(mentions->state().isPickerOpen);
    noWarnings();
}

TEST_F(MentionViewsTest, EnterPutsAChipInTheFieldThatOneBackspaceRemoves)
{
    ASSERT_NE(loadField(), nullptr);
    type(u"see @res"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return mentions->state().isPickerOpen; }));
    // Return accepts the highlighted row, here the first one. The typed "@res" becomes "@research"
    // and a space is added after it.
    key(Qt::Key_Return);
    ASSERT_TRUE(osvara::test::waitFor([&] { return composer->state().text == u"see @research "_s; }));
    EXPECT_EQ(input()->property("placeholderText").toString(), u"Ask Research Assistant..."_s);
    EXPECT_FALSE(mentions->state().isPickerOpen);
    // The field shows one picture for the token and the caret passes it as one character.
    auto *doc = input()->property("textDocument").value<QQuickTextDocument *>();
    ASSERT_NE(doc, nullptr);
    // The document holds 6 characters, "see ", the chip and a space, while the composer's text has
    // 14. Positions in the field therefore differ from positions in the composer's text after a
    // chip.
    EXPECT_EQ(doc->textDocument()->toRawText(), u"see "_s + QChar::ObjectReplacementCharacter + u" "_s);
    shoot(u"chip"_s);
    // Copying the chip copies its mention.
    input()->setProperty("cursorPosition", 0);
    // The range from 0 to 5 covers "see " and the chip at position 4, but not the space after it,
    // so the copied text has no trailing space.
    QMetaObject::invokeMethod(input(), "select", Q_ARG(int, 0), Q_ARG(int, 5));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(input(), &copy);
    // This reads the application's own clipboard, not the fake one handed to the composer.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"see @research"_s);
    // Position 5 is right behind the chip. Removing the chip leaves the space before it and the
    // one after it, hence the two spaces in the expected text.
    input()->setProperty("cursorPosition", 5);
    key(Qt::Key_Backspace);
    ASSERT_TRUE(osvara::test::waitFor([&] { return composer->state().text == u"see  "_s; }));
    EXPECT_TRUE(mentions->state().selectedMiniApps.isEmpty());
    EXPECT_EQ(input()->property("placeholderText").toString(), u"Ask anything, or type @ for an agent"_s);
    noWarnings();
}

// A change of theme redraws the chips already in the field in the new theme, where they stand,
// and leaves the composer's text as it was.
TEST_F(MentionViewsTest, AChipInTheFieldTakesANewThemeInPlace)
{
    ASSERT_NE(loadField(), nullptr);
    type(u"see @res"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return mentions->state().isPickerOpen; }));
    key(Qt::Key_Return);
    ASSERT_TRUE(osvara::test::waitFor([&] { return composer->state().text == u"see @research "_s; }));
    auto *doc = input()->property("textDocument").value<QQuickTextDocument *>();
    auto *mentionDocument = input()->findChild<osvara::chat::MentionTextDocument *>();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(mentionDocument, nullptr);
    // Chips are image fragments in the text document, so walking the blocks and their fragments
    // finds them; the image's name tells how the chip was drawn.
    const auto chipNames = [&] {
        QStringList names;
        for (QTextBlock block = doc->textDocument()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    names << it.fragment().charFormat().toImageFormat().name();
        return names;
    };
    ASSERT_EQ(chipNames().size(), 1);
    // The theme is part of the image name, "m=d" while dark and "m=l" after setDark(false), so a
    // changed name shows that the chip was redrawn.
    EXPECT_TRUE(chipNames().first().contains(u"&m=d&"_s)) << chipNames().first().toStdString();
    const QString raw = mentionDocument->rawText();

    mentionDocument->setDark(false);
    ASSERT_EQ(chipNames().size(), 1);
    EXPECT_TRUE(chipNames().first().contains(u"&m=l&"_s)) << chipNames().first().toStdString();
    EXPECT_EQ(mentionDocument->rawText(), raw);
    EXPECT_EQ(doc->textDocument()->toRawText(), u"see "_s + QChar::ObjectReplacementCharacter + u" "_s);
    // Lets queued updates reach the composer first; otherwise a late change to its text would slip
    // past the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(composer->state().text, u"see @research "_s);
    noWarnings();
}

TEST_F(MentionViewsTest, TheRunningLessonsTipStandsAboveItsControlAndDismissClosesIt)
{
    ASSERT_NE(loadField(), nullptr);
    // Before a lesson runs the tip may either not exist or exist hidden; both are accepted.
    EXPECT_TRUE(all(u"product-education-tip-bubble"_s).isEmpty() ||
                !all(u"product-education-tip-bubble"_s).first()->isVisible());
    core::ProductEducationState lesson;
    lesson.phase = core::EducationPhase::running;
    lesson.activeLesson = core::EducationLesson::atMiniApps;
    education.set(lesson);
    ASSERT_TRUE(isShown(u"Type @ to choose an Agent"_s));
    EXPECT_TRUE(isShown(u"The picker opens without sending anything."_s));
    QQuickItem *tip = find<QQuickItem>(u"product-education-tip-bubble"_s);
    QQuickItem *card = find<QQuickItem>(u"composerCard"_s);
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(card, nullptr);
    // Above the card (the room below it is the window's edge), its arrow pointing down at it.
    ASSERT_TRUE(osvara::test::waitFor([&] { return tip->opacity() == 1; }));
    // The tip's lower edge sits 4 pixels above the card: with the card's top at 400 it would be at
    // 396, give or take half a pixel.
    EXPECT_NEAR(tip->mapToScene(QPointF(0, tip->height())).y(), card->mapToScene(QPointF(0, 0)).y() - 4, 0.5);
    EXPECT_FALSE(find<QQuickItem>(u"product-education-tip-arrow"_s)->property("pointsUp").toBool());
    shoot(u"lesson_field"_s);
    // The picker opens: its own tip stands above it.
    type(u"@re"_s);
    // The test publishes this step of the lesson itself; typing alone is not relied on to move the
    // fake's state forward.
    lesson.pickerOpened = true;
    education.set(lesson);
    ASSERT_TRUE(isShown(u"Choose a Agent"_s));
    QQuickItem *picker = find<QQuickItem>(u"miniAppMentionPicker"_s);
    // Beside the picker, never over it: the room below the picker (the composer's card) is enough.
    ASSERT_TRUE(osvara::test::waitFor([&] {
        const qreal top = tip->mapToScene(QPointF(0, 0)).y();
        const qreal bottom = tip->mapToScene(QPointF(0, tip->height())).y();
        const bool grown = qAbs(find<QQuickItem>(u"pickerSlot"_s)->height() - picker->height()) < 0.5;
        return grown && tip->opacity() == 1 &&
               (bottom <= picker->mapToScene(QPointF(0, 0)).y() + 0.5 ||
                top >= picker->mapToScene(QPointF(0, picker->height())).y() - 0.5);
    }));
    shoot(u"lesson_picker"_s);
    QQuickItem *dismiss = find<QQuickItem>(u"product-education-tip-close"_s);
    ASSERT_NE(dismiss, nullptr);
    QMetaObject::invokeMethod(dismiss, "clicked");
    // filter matches by substring, so this also fails if dismissing made a second call with
    // "close" in its name.
    EXPECT_EQ(education.calls.filter(u"close"_s), QStringList{u"close"_s});
    noWarnings();
}

TEST_F(MentionViewsTest, QuickActionsOfferTheInstalledAgents)
{
    ASSERT_NE(loadField(), nullptr);
    QQuickItem *add = find<QQuickItem>(u"attachButton"_s);
    ASSERT_NE(add, nullptr);
    QMetaObject::invokeMethod(add, "clicked");
    ASSERT_TRUE(isShown(u"Add to this work"_s));
    EXPECT_TRUE(isShown(u"Media"_s));
    EXPECT_TRUE(isShown(u"Files and folders"_s));
    EXPECT_TRUE(isShown(u"Schedule"_s));
    // Opening the popover asks the catalog to load once. The count is checked again after the
    // second press to show that the press was ignored.
    EXPECT_EQ(catalog.ensureLoadedCalls, 1);
    // A second press while it is open does nothing.
    QMetaObject::invokeMethod(add, "clicked");
    EXPECT_EQ(catalog.ensureLoadedCalls, 1);
    QMetaObject::invokeMethod(all(u"quickActionAgents"_s).first(), "clicked");
    ASSERT_TRUE(isShown(u"Use"_s));
    EXPECT_EQ(countShown(u"Use"_s), 2); // the two agents that can be added
    shoot(u"quick_actions"_s);
    QMetaObject::invokeMethod(all(u"agentCard-research"_s).first(), "clicked");
    ASSERT_TRUE(osvara::test::waitFor([&] { return composer->state().text == u"@research "_s; }));
    EXPECT_FALSE(composer->state().quickActionsOpen);
    composer->appendAgent(u"research"_s); // already mentioned: nothing is added
    EXPECT_EQ(composer->state().text, u"@research "_s);
    // A draft from another screen for the same agent adds its text after a blank line, no second token.
    workspace.setPendingMiniAppComposerDraft(
        PendingMiniAppComposerDraft{mentions->state().selectedMiniApps.first(), u" compare sources "_s});
    // Advancing by zero runs the work that was scheduled without a delay, which is how the draft
    // gets from the workspace to the composer.
    clock.advance(0);
    // The space after the token and those around the draft are gone; a blank line alone separates
    // the two parts.
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return composer->state().text == u"@research\n\ncompare sources"_s; }));
    // Again: the rail is closed; choosing the same agent adds nothing.
    QMetaObject::invokeMethod(add, "clicked");
    ASSERT_TRUE(isShown(u"Add to this work"_s));
    // The rail was open when the popover last closed, so a missing "Use" shows that it does not
    // stay open into the next opening.
    EXPECT_TRUE(osvara::test::waitFor([&] { return !shownTexts().contains(u"Use"_s); }));
    noWarnings();
}

// The first opening of the quick actions starts the scheduled-tasks lesson; the popover stays
// open over it, the "+" tip waits until it closes and the sheet's "Schedule" row carries the
// lesson meanwhile.
TEST_F(MentionViewsTest, QuickActionsOpenedWhileTheirLessonStartsStayOpen)
{
    // With live set, the fake changes its lesson state in answer to calls. This test never sets a
    // lesson, yet expects one to be active after the press.
    education.live = true;
    ASSERT_NE(loadField(), nullptr);
    QMetaObject::invokeMethod(find<QQuickItem>(u"attachButton"_s), "clicked");
    ASSERT_TRUE(isShown(u"Add to this work"_s));
    EXPECT_EQ(education.now.activeLesson, core::EducationLesson::scheduledTasks);
    EXPECT_TRUE(composer->state().quickActionsOpen);
    // Several rounds of due tasks and events give a delayed close the chance to happen before the
    // popover is checked again.
    for (int i = 0; i < 5; ++i) {
        clock.advance(0);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(shownTexts().contains(u"Add to this work"_s));
    EXPECT_TRUE(composer->state().quickActionsOpen);
    EXPECT_FALSE(shownTexts().contains(u"Tap + to find work that runs later."_s));
    // It stands above the add button, inside the window.
    QObject *popover = nullptr;
    // The popover is looked up as a plain QObject, because a popup is not a QQuickItem and a
    // search for items would miss it.
    for (QObject *o : find<QQuickItem>(u"field"_s)->findChildren<QObject *>(u"quickActionsPopover"_s))
        popover = o;
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return popover->property("opened").toBool(); }));
    auto *add = find<QQuickItem>(u"attachButton"_s);
    const qreal top = popover->property("y").toReal();
    const qreal bottom = top + popover->property("height").toReal();
    // Rules out a collapsed popover, which would meet the two limits below without showing
    // anything.
    EXPECT_GT(popover->property("height").toReal(), 100);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, add->mapToScene(QPointF(0, 0)).y());
    // On the open sheet the lesson points at its "Schedule" row.
    ASSERT_TRUE(isShown(u"Open scheduled tasks"_s));
    EXPECT_TRUE(isShown(u"Review work that runs later or repeats."_s));
    QQuickItem *row = all(u"quickActionSchedule"_s).first();
    QQuickItem *tip = find<QQuickItem>(u"product-education-tip-bubble"_s);
    // The tip may stand on either side of the row with a gap of 4 pixels: for a row from 100 to
    // 140 its top is at 144 or its bottom at 96. Both rectangles are mapped again on each try, as
    // the layout may still move.
    ASSERT_TRUE(osvara::test::waitFor([&] {
        const QRectF r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QRectF t = tip->mapRectToScene(QRectF(0, 0, tip->width(), tip->height()));
        return tip->isVisible() &&
               (std::abs(t.top() - (r.bottom() + 4)) < 1 || std::abs(t.bottom() - (r.top() - 4)) < 1);
    }));
    shoot(u"lesson_schedule"_s);
    QMetaObject::invokeMethod(row, "clicked");
    EXPECT_FALSE(composer->state().quickActionsOpen);
    EXPECT_EQ(scheduled, 1);
    // The choice reaches the lesson exactly once, besides opening the tasks and closing the
    // popover.
    EXPECT_EQ(education.calls.count(u"scheduled"_s), 1);
    noWarnings();
}

TEST_F(MentionViewsTest, QuickActionsWithoutAgents)
{
    // The catalog is not empty, but its one agent is disabled, so the rail must still say that
    // none is installed.
    catalog.set({agent(u"resume"_s, u"Resume Writer"_s, u"disabled"_s)});
    ASSERT_NE(loadField(), nullptr);
    QMetaObject::invokeMethod(find<QQuickItem>(u"attachButton"_s), "clicked");
    ASSERT_TRUE(isShown(u"Agents"_s));
    QMetaObject::invokeMethod(all(u"quickActionAgents"_s).first(), "clicked");
    ASSERT_TRUE(isShown(u"No installed agents yet"_s));
    EXPECT_TRUE(isShown(u"Browse agents"_s));
    shoot(u"quick_actions_empty"_s);
    // The sheet is still open with the empty rail showing, so the other rows must keep working
    // beside it.
    QMetaObject::invokeMethod(all(u"quickActionSchedule"_s).first(), "clicked");
    EXPECT_EQ(scheduled, 1);
    EXPECT_FALSE(composer->state().quickActionsOpen);
    noWarnings();
}

TEST_F(MentionViewsTest, ModelPickerListsTheThreeStrengths)
{
    ASSERT_NE(load("import QtQuick\nimport Osvara.Chat\nimport Osvara.Chat.Controller\n"
                   "Rectangle {\n  id: root\n  required property ModelStrengthController strengthObject\n"
                   "  color: \"#111216\"\n"
                   "  ModelPicker {\n    objectName: \"picker\"\n    x: 20\n    y: 16\n"
                   "    strength: root.strengthObject\n  }\n}",
                   {{u"strengthObject"_s, QVariant::fromValue(strength.get())}}, {520, 320}),
              nullptr);
    // Nothing has answered the options request yet, so this is the name shown before the server's
    // choice is known.
    ASSERT_TRUE(isShown(u"Osvara Basic"_s));
    QJsonObject body{{u"statusCode"_s, 200},
                     {u"data"_s, QJsonObject{{u"options"_s,
                                              QJsonObject{{u"basic"_s, 1}, {u"medium"_s, 1}, {u"high"_s, 1}}},
                                             {u"selected"_s, u"medium"_s}}}};
    // Resolving the promise delivers the reply that fetchOptions has been waiting for. Its
    // selected value is medium, so the shown name changes from Basic to Medium.
    options.resolve(std::optional<core::ServerResponse>(core::ServerResponse::fromJson(body).value()));
    ASSERT_TRUE(isShown(u"Osvara Medium"_s));
    QMetaObject::invokeMethod(find<QQuickItem>(u"modelPickerChevron"_s), "clicked");
    // High was not the shown strength at any point, so seeing it means that the list has opened.
    ASSERT_TRUE(isShown(u"Osvara High"_s));
    EXPECT_TRUE(isShown(u"Osvara Basic"_s));
    EXPECT_TRUE(isShown(u"Changes apply from your next message or task."_s));
    EXPECT_TRUE(isShown(u"Best for longer and harder tasks"_s));
    shoot(u"model_picker"_s);
    QMetaObject::invokeMethod(all(u"modelOption-high"_s).first(), "clicked");
    // Exactly one request went out, with the option's key and not its display name.
    EXPECT_EQ(sentStrengths, QStringList{u"high"_s});
    noWarnings();
}

} // namespace
