// The conversational setup screen offscreen over a seeded controller: what each step shows, what
// the page asks of the controller, the compact sizes, and pictures of each step to look at.
#include "fake_setup_screen_controller.h"
#include "qml_test.h"
#include "shared/shared_fonts.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QTest>

using namespace osvara;
using namespace osvara::onboarding;
using namespace osvara::onboarding::test;
using namespace Qt::StringLiterals;

namespace {

// The folder is resolved against the working directory and made on demand, so the pictures need no
// setup before a run.
QString setupPicture(const QString &name)
{
    const QString dir = QDir::current().absoluteFilePath(u"screenshots"_s);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// The position in this list is the step number, so the order matters: atStep(9) is the time zone
// and atStep(10) the discovery question. The twelve entries match the "of 12" in the labels below.
const QStringList stepIds = {u"belief"_s,
                             u"preferred_name"_s,
                             u"subscription_count"_s,
                             u"monthly_spend"_s,
                             u"forgotten_charge"_s,
                             u"weekly_use"_s,
                             u"subscription_reveal"_s,
                             u"app_intro"_s,
                             u"subscription_proof"_s,
                             u"timezone"_s,
                             u"discovery"_s,
                             u"social_proof"_s};

// The state the controller publishes on a step, with the frame's texts filled as it composes them.
OnboardingSetupScreenUiState atStep(int step)
{
    // Takes a step from 0 to 11, since at() asserts on an index outside the list. Step 3, for
    // example, gives "4 of 12" and a progress of 4 / 12. Titles, choices and the other contents of
    // a step are left to the caller.
    OnboardingSetupScreenUiState s;
    s.step = step;
    s.stepId = stepIds.at(step);
    s.progressLabel = QString::number(step + 1) + u" of 12"_s;
    s.progress = (step + 1) / 12.0;
    s.progressAccessibleName = u"Setup step "_s + QString::number(step + 1) + u" of 12"_s;
    s.canGoBack = step > 0;
    s.firstName = u"Sam"_s;
    s.continueLabel = u"Continue"_s;
    // The two number steps, the count and the spend, ask for the light button, and only the spend
    // step offers the "not sure" answer.
    s.continueLight = step == 2 || step == 3;
    s.showsUnsure = step == 3;
    return s;
}

OnboardingSetupScreenUiState belief()
{
    auto s = atStep(0);
    s.title = u"How many subscriptions are you paying for right now?"_s;
    s.subtitle = u"A guess is fine. Let’s count together."_s;
    s.continueLabel = u"Let’s count"_s;
    return s;
}

OnboardingSetupScreenUiState countAtEight()
{
    auto s = atStep(2);
    s.title = u"Okay Sam, how many subscriptions do you have?"_s;
    s.subtitle = u"Scroll to your number."_s;
    // The wheel's first item stands for no choice and the second for 0, so a count sits one place
    // after its number: 8 is at index 9.
    s.wheelIndex = 9;
    s.countNumberText = u"8"_s;
    s.countUnitLabel = u"subscriptions"_s;
    s.countNote = u"That’s a lot of logins."_s;
    return s;
}

OnboardingSetupScreenUiState spend(int amount, bool unsure)
{
    auto s = atStep(3);
    s.title = u"Sam, how much do you spend on subscriptions each month?"_s;
    s.subtitle = u"A guess is fine."_s;
    s.spendAmount = amount;
    s.spendUnsure = unsure;
    // Being unsure wins over the amount, and from 300 on the text is capped with a plus. So 60
    // gives "$60", 300 gives "$300+", and 60 with unsure gives "Not sure".
    s.spendAmountText = unsure          ? u"Not sure"_s
                        : amount >= 300 ? u"$300+"_s
                                        : u"$"_s + QString::number(amount);
    s.spendYearlyText = unsure ? u"You can skip this estimate"_s : u"That’s $3,600+ a year"_s;
    // The slider's label and accessible value keep the amount even when the answer is unsure,
    // because the slider still stands there.
    s.spendValueLabel = amount >= 300 ? u"$300+"_s : u"$"_s + QString::number(amount);
    s.spendAccessibleValue = u"$"_s + QString::number(amount) + u" per month on subscriptions"_s;
    return s;
}

OnboardingSetupScreenUiState discovery()
{
    auto s = atStep(10);
    s.title = u"How’d you find us? (Was it the truck? 👀)"_s;
    // Ids and labels are parallel lists: the label at a position belongs to the id at the same
    // position, and the view reports the id.
    s.choiceIds = {u"friend"_s, u"social"_s, u"search"_s, u"truck"_s};
    s.choiceLabels = {u"A friend told me"_s, u"Social media"_s, u"Search"_s, u"I saw the truck"_s};
    s.selectedChoiceId = u"social"_s;
    return s;
}

// Loads the real screen over a fake controller. The tests seed a state and read the items the view
// builds from it, then act on the view and read the fake's list of calls, where each call is
// recorded as text such as "selectCount(4)".
class SetupScreenView : public osvara::test::QmlTest {
protected:
    std::unique_ptr<FakeSetupScreenController> controller;

    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        // The Lucide icons of the back button and the check marks.
        shared::registerSharedFonts();
    }
    QQuickItem *open(const OnboardingSetupScreenUiState &state, QSize size = {900, 800},
                     bool reducedMotion = true)
    {
        // The state is seeded before the load, so the first frame already shows it. Reduced motion
        // is the default so that a step change takes effect at once and a test can read the new
        // step right after seed().
        controller = std::make_unique<FakeSetupScreenController>(reducedMotion);
        controller->seed(state);
        return load("import Osvara.Onboarding\nOnboardingSetupScreen {}",
                    {{u"controller"_s, QVariant::fromValue(controller.get())}}, size);
    }
    void TearDown() override
    {
        // The page holds a pointer to the controller, so the view is torn down first and the
        // controller released after it.
        osvara::test::QmlTest::TearDown();
        controller.reset();
        // The views the slots released wait for a deletion no later event loop would run; left to the
        // application's end, their texts would measure themselves without a font database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The one shown item of that name (views in a slot are found through the visual tree).
    QQuickItem *shown(const QString &name)
    {
        // Returns null when no item of that name is visible. isVisible() includes the ancestors,
        // so items on a hidden page do not count. Two visible matches fail the test but do not
        // stop it, and the later one is returned.
        QQuickItem *found = nullptr;
        for (QQuickItem *item : all(name)) {
            if (!item->isVisible())
                continue;
            EXPECT_EQ(found, nullptr) << "two shown items named " << name.toStdString();
            found = item;
        }
        return found;
    }
    QString text(const QString &name)
    {
        QQuickItem *item = shown(name);
        return item ? item->property("text").toString() : u"<none>"_s;
    }
    void click(const QString &name)
    {
        QQuickItem *item = shown(name);
        // The assertion leaves only this helper. The calling test goes on and fails at its next
        // check of the recorded calls.
        ASSERT_NE(item, nullptr) << name.toStdString();
        // Emits the item's clicked signal directly, without a pointer event, so position and hit
        // area are not tested by this helper.
        QMetaObject::invokeMethod(item, "clicked");
    }
    void expectNoWarnings() { EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString(); }
};

TEST_F(SetupScreenView, TheFrameNamesTheSetupAndCountsTheStepsWithBackOnlyAfterTheFirst)
{
    ASSERT_NE(open(belief()), nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return controller->started == 1; }));
    EXPECT_EQ(text(u"onboarding-heading"_s), u"Make Osvara yours"_s);
    EXPECT_EQ(text(u"onboarding-counter"_s), u"1 of 12"_s);
    EXPECT_EQ(shown(u"onboarding-back"_s), nullptr);
    auto *bar = shown(u"onboarding-progress-bar"_s);
    auto *fill = shown(u"onboarding-progress-fill"_s);
    ASSERT_TRUE(bar && fill);
    EXPECT_DOUBLE_EQ(bar->height(), 3.0);
    // The first of twelve steps fills one twelfth of the bar.
    EXPECT_NEAR(fill->width(), bar->width() / 12, 0.01);
    EXPECT_EQ(text(u"onboarding-title"_s), u"How many subscriptions are you paying for right now?"_s);
    EXPECT_EQ(text(u"continue-0"_s), u"Let’s count"_s);
    EXPECT_NE(shown(u"onboarding-path-art"_s), nullptr);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_belief.png"_s)));

    auto last = atStep(11);
    last.title = u"Don’t just take our word for it, Sam."_s;
    // Seeding again updates the page that is already loaded. The frame outlives the step change,
    // which is why the bar and fill found on the first step are still used below.
    controller->seed(last);
    EXPECT_EQ(text(u"onboarding-counter"_s), u"12 of 12"_s);
    EXPECT_NEAR(fill->width(), bar->width(), 0.01);
    EXPECT_NE(shown(u"onboarding-back"_s), nullptr);
    EXPECT_EQ(text(u"onboarding-title"_s), u"Don’t just take our word for it, Sam."_s);
    EXPECT_NE(shown(u"testimonial-card"_s), nullptr);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_social_proof.png"_s)));
    expectNoWarnings();
}

TEST_F(SetupScreenView, TheNameErrorShowsUnderAnEmptyNameAndGoesWhileTextIsTyped)
{
    auto s = atStep(1);
    s.continueLabel = u"That’s me"_s;
    s.validationMessage = u"Enter your name to continue."_s;
    s.shakeCounter = 1;
    ASSERT_NE(open(s), nullptr);
    auto *error = shown(u"onboarding-large-input-error"_s);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("text").toString(), u"Enter your name to continue."_s);
    EXPECT_DOUBLE_EQ(error->opacity(), 1.0);
    auto *field = shown(u"onboarding-large-input"_s);
    ASSERT_NE(field, nullptr);
    // The top of the message must lie at or below the bottom edge of the field, with one point of
    // tolerance for rounding.
    EXPECT_GT(error->mapToScene({0, 0}).y(), field->mapToScene({0, field->height()}).y() - 1);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_name_error.png"_s)));

    // A new shake counter value plays the shake again, sideways.
    s.shakeCounter = 2;
    controller->seed(s);
    auto *shake = field->findChild<QObject *>(u"onboarding-large-input-shake"_s);
    ASSERT_NE(shake, nullptr);
    // The shake has to leave 0 before the return to 0 is awaited, or the second wait would pass
    // without any movement. The page was opened with reduced motion, so the shake is expected to
    // play there too.
    ASSERT_TRUE(osvara::test::waitFor([&] { return std::abs(shake->property("x").toDouble()) > 0.5; }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return shake->property("x").toDouble() == 0.0; }));

    // The controller asks for the focus and the view hands it to the field. The key events below
    // go to the window and reach the field only once it has the focus.
    controller->requestNameFocus();
    ASSERT_TRUE(osvara::test::waitFor([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(&window(), Qt::Key_Space);
    // The text is reported as typed, with its leading space, so trimming is not the field's task.
    EXPECT_EQ(controller->calls.last(), u"setNameText( )"_s);
    EXPECT_TRUE(error->isVisible()) << "white space alone keeps the message";
    QTest::keyClick(&window(), Qt::Key_S);
    EXPECT_EQ(controller->calls.last(), u"setNameText( s)"_s);
    // No new state is seeded between the two keys, so the message goes away because of the typed
    // text and not because the test cleared it.
    EXPECT_FALSE(error->isVisible());
    QTest::keyClick(&window(), Qt::Key_Return);
    EXPECT_EQ(controller->calls.last(), u"submitName()"_s);
    QTest::keyClick(&window(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(controller->calls.last(), u"backRequested()"_s) << "the field leaves Alt+Left to the page";
    controller->clearFocus();
    EXPECT_FALSE(field->hasActiveFocus());
    expectNoWarnings();
}

TEST_F(SetupScreenView, TheWheelStartsOnTheStoredCountAndReportsEveryMove)
{
    ASSERT_NE(open(countAtEight()), nullptr);
    auto *wheel = shown(u"subscription-count-wheel"_s);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->property("currentIndex").toInt(), 9);
    // One item for no choice and 21 for the counts 0 to 20.
    EXPECT_EQ(wheel->property("count").toInt(), 22);
    auto *current = wheel->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->property("text").toString(), u"8"_s);
    // Shown in the band from the first frame, not after the wheel settles.
    EXPECT_NEAR(current->mapToItem(wheel, {0, current->height() / 2}).y(), wheel->height() / 2, 1);
    auto *unit = shown(u"subscription-count-unit"_s);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->property("text").toString(), u"subscriptions"_s);
    EXPECT_GT(unit->x(), wheel->width() / 2 + 10);
    EXPECT_EQ(text(u"subscription-count-note"_s), u"That’s a lot of logins."_s);
    // A report while the wheel takes its starting index would overwrite the stored answer without
    // the user having touched anything.
    EXPECT_TRUE(controller->calls.filter(u"selectCount"_s).isEmpty()) << "the starting item is no choice";
    auto *button = shown(u"continue-2"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->property("light").toBool());
    EXPECT_TRUE(screenshot(setupPicture(u"setup_count_eight.png"_s)));

    // The reported count is the index minus one: 5 gives 4, 1 gives 0 and the last index, 21,
    // gives 20. Index 0 gives -1, which stands for no choice.
    wheel->setProperty("currentIndex", 5);
    EXPECT_EQ(controller->calls.last(), u"selectCount(4)"_s);
    wheel->setProperty("currentIndex", 1);
    EXPECT_EQ(controller->calls.last(), u"selectCount(0)"_s);
    wheel->setProperty("currentIndex", 0);
    EXPECT_EQ(controller->calls.last(), u"selectCount(-1)"_s);
    wheel->setProperty("currentIndex", 21);
    EXPECT_EQ(controller->calls.last(), u"selectCount(20)"_s);
    expectNoWarnings();
}

struct SpendCase {
    // Used both as the test name suffix and as the picture's file name, so it may hold only
    // letters, digits and underscores and must differ between cases.
    const char *name;
    int amount;
    bool unsure;
    const char *amountText;
    const char *yearly;
    int amountSize;
};

// googletest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const SpendCase &c, std::ostream *out)
{
    *out << c.name;
}

class SpendView : public SetupScreenView, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(SpendView, ShowsTheAmountAndTheYearWithTheSliderAtTheAmount)
{
    const SpendCase &c = GetParam();
    ASSERT_NE(open(spend(c.amount, c.unsure)), nullptr);
    auto *amount = shown(u"monthly-ai-spend-amount"_s);
    ASSERT_NE(amount, nullptr);
    // The expected texts are narrow literals with characters outside ASCII, such as the curly
    // apostrophe, so they are decoded as UTF-8.
    EXPECT_EQ(amount->property("text").toString(), QString::fromUtf8(c.amountText));
    EXPECT_EQ(amount->property("font").value<QFont>().pixelSize(), c.amountSize);
    EXPECT_EQ(text(u"monthly-ai-spend-yearly"_s), QString::fromUtf8(c.yearly));
    auto *slider = shown(u"monthly-ai-spend-slider"_s);
    ASSERT_NE(slider, nullptr);
    // The slider stays at the amount in both cases. For the unsure one it stands at 60 while the
    // large text reads "Not sure".
    EXPECT_DOUBLE_EQ(slider->property("value").toDouble(), c.amount);
    EXPECT_DOUBLE_EQ(slider->property("to").toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(slider->property("stepSize").toDouble(), 5.0);
    EXPECT_EQ(text(u"monthly-ai-spend-unsure"_s), u"I’m not sure"_s);
    EXPECT_TRUE(shown(u"continue-3"_s)->property("light").toBool());
    EXPECT_TRUE(screenshot(setupPicture(QString::fromUtf8(c.name) + u".png"_s)));

    click(u"monthly-ai-spend-unsure"_s);
    EXPECT_EQ(controller->calls.last(), u"unsurePressed()"_s);
    expectNoWarnings();
}

// The longer "Not sure" is set in 48 pixels where an amount gets 64.
INSTANTIATE_TEST_SUITE_P(Amounts, SpendView,
                         ::testing::Values(SpendCase{"setup_spend_300", 300, false, "$300+",
                                                     "That’s $3,600+ a year", 64},
                                           SpendCase{"setup_spend_unsure", 60, true, "Not sure",
                                                     "You can skip this estimate", 48}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(SetupScreenView, DraggingTheSliderReportsEachMoveAndTheEnd)
{
    ASSERT_NE(open(spend(60, false)), nullptr);
    auto *slider = shown(u"monthly-ai-spend-slider"_s);
    ASSERT_NE(slider, nullptr);
    // The handle's centre travels between 16 points from either end of the slider. On a range of
    // 300, 60 lies at 60 / 300 = 0.2 of that way and 150 at 0.5.
    const QPointF start = slider->mapToScene({16 + 0.2 * (slider->width() - 32), slider->height() / 2});
    const QPointF end = slider->mapToScene({16 + 0.5 * (slider->width() - 32), slider->height() / 2});
    QTest::mousePress(&window(), Qt::LeftButton, {}, start.toPoint());
    // The drag is split into ten moves, so the slider sees a gradual movement as from a real
    // pointer and reports on the way.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&window(), (start + (end - start) * i / 10.0).toPoint());
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, end.toPoint());
    const QStringList moves = controller->calls.filter(u"selectSpend"_s);
    ASSERT_FALSE(moves.isEmpty());
    // Every move may report a value, so only the last one is fixed. The commit has to be the very
    // last call, after all the moves, because it marks the end of the drag.
    EXPECT_EQ(moves.last(), u"selectSpend(150)"_s);
    EXPECT_EQ(controller->calls.last(), u"commitSpend(150)"_s);
    expectNoWarnings();
}

TEST_F(SetupScreenView, TheRevealShowsTheYearAndTheStack)
{
    auto s = atStep(6);
    s.title = u"Sam, that’s about $1,800 a year on subscriptions."_s;
    s.subtitle = u"And you used about half of them last week."_s;
    s.milestone = true;
    // This flag chooses between two illustrations for the same step, and exactly one of them may
    // be visible. The year in the title is the monthly 150 times 12.
    s.showsStack = true;
    s.stackCountLabel = u"8 subscriptions"_s;
    s.stackMonthlyLabel = u"$150/mo"_s;
    ASSERT_NE(open(s), nullptr);
    EXPECT_EQ(text(u"onboarding-title"_s), u"Sam, that’s about $1,800 a year on subscriptions."_s);
    auto *stack = shown(u"onboarding-stack-art"_s);
    ASSERT_NE(stack, nullptr);
    EXPECT_DOUBLE_EQ(stack->height(), 245.0);
    EXPECT_EQ(stack->property("countLabel").toString(), u"8 subscriptions"_s);
    EXPECT_EQ(shown(u"onboarding-path-art"_s), nullptr);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_reveal.png"_s)));

    // Without subscriptions the milestone path stands in for the stack.
    s.showsStack = false;
    // Only the flag changes here while the step stays the same, so the view must swap the art
    // within the step it already shows.
    controller->seed(s);
    EXPECT_EQ(shown(u"onboarding-stack-art"_s), nullptr);
    auto *path = shown(u"onboarding-path-art"_s);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->property("milestone").toBool());
    expectNoWarnings();
}

TEST_F(SetupScreenView, TheTimeZoneFieldListsTheSuggestionsAndChoosesOne)
{
    auto s = atStep(9);
    s.timezoneText = u"Europe/Be"_s;
    s.timezoneSuggestions = {u"Europe/Berlin"_s, u"Europe/Belgrade"_s};
    ASSERT_NE(open(s), nullptr);
    // The test seeds no title for this step, and the question is expected all the same.
    EXPECT_EQ(text(u"onboarding-title"_s), u"Is this your time zone?"_s);
    EXPECT_EQ(text(u"timezone-hint"_s), u"Tap the time zone above to change it."_s);
    auto *field = shown(u"timezone-field"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), u"Europe/Be"_s);
    field->forceActiveFocus();
    // The key is added at the end of the seeded "Europe/Be". It is sent without Shift, so a small
    // r arrives and the whole new text is reported.
    QTest::keyClick(&window(), Qt::Key_R);
    EXPECT_EQ(controller->calls.last(), u"setTimezoneText(Europe/Ber)"_s);
    // The list opens some time after the typing, so the test waits for its second row, after which
    // the first can be read directly.
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"timezone-suggestion-1"_s) != nullptr; }));
    EXPECT_EQ(text(u"timezone-suggestion-0"_s), u"Europe/Berlin"_s);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_timezone_suggestions.png"_s)));

    // While a search runs the spinner stands at the field's end and the list shows nothing.
    s.searchingTimezones = true;
    // The suggestions are still in the seeded state, so it is the running search that hides the
    // list and not an empty result.
    controller->seed(s);
    EXPECT_NE(shown(u"timezone-spinner"_s), nullptr);
    EXPECT_EQ(shown(u"timezone-suggestion-0"_s), nullptr);
    s.searchingTimezones = false;
    controller->seed(s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"timezone-suggestion-1"_s) != nullptr; }));
    click(u"timezone-suggestion-1"_s);
    EXPECT_EQ(controller->calls.last(), u"chooseTimezone(Europe/Belgrade)"_s);
    // No state is seeded after the tap: the field takes the chosen zone and closes the list by
    // itself.
    EXPECT_EQ(field->property("text").toString(), u"Europe/Belgrade"_s);
    EXPECT_EQ(shown(u"timezone-suggestion-0"_s), nullptr);

    s.validationMessage = u"Choose a timezone from the list."_s;
    controller->seed(s);
    EXPECT_EQ(text(u"timezone-error"_s), u"Choose a timezone from the list."_s);
    expectNoWarnings();
}

TEST_F(SetupScreenView, AChoiceListMarksTheChosenAnswerAndReportsATap)
{
    ASSERT_NE(open(discovery()), nullptr);
    EXPECT_EQ(text(u"onboarding-title"_s), u"How’d you find us? (Was it the truck? 👀)"_s);
    EXPECT_EQ(shown(u"onboarding-title"_s)->property("font").value<QFont>().pixelSize(), 21);
    const QStringList ids = {u"friend"_s, u"social"_s, u"search"_s, u"truck"_s};
    // Starts above the window, so the first row passes and each later row must lie lower than the
    // one before it.
    double lastY = -1;
    for (const QString &id : ids) {
        auto *row = shown(u"choice-"_s + id);
        ASSERT_NE(row, nullptr) << id.toStdString();
        EXPECT_EQ(row->property("selected").toBool(), id == u"social"_s);
        // 44 points is the usual minimum height for a touch target.
        EXPECT_GE(row->height(), 44.0);
        const double y = row->mapToScene({0, 0}).y();
        EXPECT_GT(y, lastY) << "in the given order";
        lastY = y;
    }
    // All four rows have a check mark, but only the chosen one is visible. shown() would report a
    // failure if a second mark were visible.
    EXPECT_EQ(all(u"choice-check"_s).size(), 4);
    EXPECT_NE(shown(u"choice-check"_s), nullptr);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_discovery.png"_s)));

    click(u"choice-truck"_s);
    EXPECT_EQ(controller->calls.last(), u"selectChoice(truck)"_s);
    expectNoWarnings();
}

TEST_F(SetupScreenView, WhileSubmittingThePreparationReplacesTheStepAndTheFooter)
{
    auto s = atStep(11);
    s.submitting = true;
    s.canGoBack = false;
    s.submittingTitle = u"Saving your setup"_s;
    s.submittingDescription = u"Getting your workspace ready."_s;
    ASSERT_NE(open(s), nullptr);
    EXPECT_EQ(text(u"preparation-title"_s), u"Saving your setup"_s);
    EXPECT_EQ(text(u"preparation-description"_s), u"Getting your workspace ready."_s);
    // The state is still on step 11, so a footer would carry the name "continue-11". Its absence
    // shows that the preparation hides it although the step has not changed.
    EXPECT_EQ(shown(u"continue-11"_s), nullptr);
    EXPECT_EQ(shown(u"testimonial-card"_s), nullptr);
    EXPECT_TRUE(screenshot(setupPicture(u"setup_preparation.png"_s)));
    expectNoWarnings();
}

TEST_F(SetupScreenView, TheButtonPressesForTheStepItWasBuiltForAndSpinsWhileCompleting)
{
    ASSERT_NE(open(spend(60, false)), nullptr);
    click(u"continue-3"_s);
    // The button passes on the number of the step it was built for, and its object name carries
    // the same number. The controller can thus tell which step a press belongs to.
    EXPECT_EQ(controller->calls.last(), u"continuePressed(3)"_s);

    auto next = atStep(4);
    next.title = u"Sam, ever been charged for a subscription you forgot about?"_s;
    next.choiceIds = {u"yes"_s, u"no"_s};
    next.choiceLabels = {u"Yes"_s, u"No"_s};
    controller->seed(next);
    // The old step's button and its "not sure" link must be gone right after the seed, as reduced
    // motion leaves no cross-fade in which they could still be pressed.
    EXPECT_EQ(shown(u"continue-3"_s), nullptr);
    EXPECT_EQ(shown(u"monthly-ai-spend-unsure"_s), nullptr);
    click(u"continue-4"_s);
    EXPECT_EQ(controller->calls.last(), u"continuePressed(4)"_s);

    // Completing keeps the step on screen and disables its button, which shows the spinner and the
    // new label. Submitting, in contrast, replaces the whole step.
    next.completing = true;
    next.continueLabel = u"Preparing workspace…"_s;
    controller->seed(next);
    auto *button = shown(u"continue-4"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_NE(shown(u"continue-spinner"_s), nullptr);
    EXPECT_EQ(text(u"continue-label"_s), u"Preparing workspace…"_s);
    expectNoWarnings();
}

TEST_F(SetupScreenView, WithMotionTheStepsCrossFadeAndTheOldViewIsReleased)
{
    // Opened with motion, unlike most tests here, because the cross-fade is what is being checked.
    ASSERT_NE(open(belief(), {900, 800}, false), nullptr);
    controller->seed(discovery());
    ASSERT_EQ(all(u"onboarding-title"_s).size(), 2) << "both views during the cross-fade";
    // text() goes through shown(), which reports two visible items of one name as a failure, so
    // the title is read only after the old view has gone.
    ASSERT_TRUE(osvara::test::waitFor([&] { return all(u"onboarding-title"_s).size() == 1; }));
    EXPECT_EQ(text(u"onboarding-title"_s), u"How’d you find us? (Was it the truck? 👀)"_s);
    expectNoWarnings();
}

TEST_F(SetupScreenView, BackAtTheFirstStepPopsThePageOverTheOneBeneath)
{
    controller = std::make_unique<FakeSetupScreenController>();
    controller->seed(belief());
    controller->backAllowed = true;
    // The page needs another one beneath it, since popping is how it leaves. The controller is a
    // required property of the stack and is handed on to the page. The helper functions push and
    // pop with Immediate, so their effect can be checked without waiting.
    auto *root = load("import QtQuick\nimport QtQuick.Controls.Basic\nimport Osvara.Onboarding\n"
                      "import Osvara.Onboarding.Controller\n"
                      "StackView {\n"
                      "  id: stack\n"
                      "  required property OnboardingSetupScreenControllerBase controller\n"
                      "  initialItem: Item { objectName: \"beneath\" }\n"
                      "  Component { id: setup; OnboardingSetupScreen { controller: stack.controller } }\n"
                      "  Component { id: cover; Item { objectName: \"cover\" } }\n"
                      "  function openSetup() { stack.push(setup, {}, StackView.Immediate) }\n"
                      "  function openCover() { stack.push(cover, {}, StackView.Immediate) }\n"
                      "  function closeCover() { stack.pop(StackView.Immediate) }\n"
                      "}",
                      {{u"controller"_s, QVariant::fromValue(controller.get())}}, {900, 800});
    ASSERT_NE(root, nullptr);
    QMetaObject::invokeMethod(root, "openSetup");
    ASSERT_EQ(root->property("depth").toInt(), 2);
    EXPECT_FALSE(controller->artMotion()->covered());

    // Another page over the setup covers its art and takes its keys.
    QMetaObject::invokeMethod(root, "openCover");
    // The cover affects both the art and the keys: Alt+Left must not reach the setup page while
    // another page lies on top, so no call is recorded.
    EXPECT_TRUE(controller->artMotion()->covered());
    QTest::keyClick(&window(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(controller->calls.isEmpty());
    QMetaObject::invokeMethod(root, "closeCover");
    EXPECT_FALSE(controller->artMotion()->covered());

    // Refused: the page stays.
    controller->backAllowed = false;
    QTest::keyClick(&window(), Qt::Key_Left, Qt::AltModifier);
    // Compares the whole list and not just its last entry, so the key press under the cover is
    // shown to have left nothing behind.
    EXPECT_EQ(controller->calls, QStringList{u"backRequested()"_s});
    EXPECT_EQ(root->property("depth").toInt(), 2);

    controller->backAllowed = true;
    // The mouse's back button is pressed in the middle of the 900 by 800 window and must take the
    // same way through the controller as the key did, as the second recorded call.
    QTest::mouseClick(&window(), Qt::BackButton, {}, {450, 400});
    EXPECT_EQ(controller->calls.size(), 2);
    // The page's own pop is not awaited by any signal, so the depth is polled. The controller is
    // told of the disposal after that, while the fixture still owns the object.
    ASSERT_TRUE(osvara::test::waitFor([&] { return root->property("depth").toInt() == 1; }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return controller->disposed == 1; }));
    expectNoWarnings();
}

TEST_F(SetupScreenView, TheFramesBackButtonAsksTheController)
{
    // Any step after the first will do, since atStep() allows going back from step 1 on.
    ASSERT_NE(open(atStep(3)), nullptr);
    auto *back = shown(u"onboarding-back"_s);
    ASSERT_NE(back, nullptr);
    QMetaObject::invokeMethod(back, "clicked");
    EXPECT_EQ(controller->calls.last(), u"backRequested()"_s);
    expectNoWarnings();
}

struct CompactCase {
    int windowHeight;
    int titleSize;
    int subtitleSize;
    // The y position of the conversation column, in points.
    double topInset;
    double messageArt;
    // The store art is square, so one number is checked against both its width and its height.
    double storeArt;
};

// Names the case by its window height when googletest prints the parameter.
void PrintTo(const CompactCase &c, std::ostream *out)
{
    *out << c.windowHeight << " high";
}

class CompactView : public SetupScreenView, public ::testing::WithParamInterface<CompactCase> {};

TEST_P(CompactView, AWindowUnder720HighUsesTheCompactSizes)
{
    const CompactCase &c = GetParam();
    ASSERT_NE(open(belief(), {900, c.windowHeight}), nullptr);
    auto *title = shown(u"onboarding-title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), c.titleSize);
    EXPECT_EQ(shown(u"onboarding-subtitle"_s)->property("font").value<QFont>().pixelSize(), c.subtitleSize);
    auto *column = shown(u"onboarding-conversation-column"_s);
    ASSERT_NE(column, nullptr);
    EXPECT_DOUBLE_EQ(column->y(), c.topInset);
    // The belief step shows the path art, whose height stands for the art of the message steps.
    // The store art is measured further down, on step 7.
    EXPECT_DOUBLE_EQ(shown(u"onboarding-path-art"_s)->height(), c.messageArt);

    auto intro = atStep(7);
    intro.title = u"Meet your AI store."_s;
    // The same window is kept and only the step changes, so both arts are measured at one height.
    controller->seed(intro);
    EXPECT_DOUBLE_EQ(shown(u"onboarding-store-art"_s)->width(), c.storeArt);
    EXPECT_DOUBLE_EQ(shown(u"onboarding-store-art"_s)->height(), c.storeArt);
    expectNoWarnings();
}

// The two heights lie on either side of the limit: 719 is the last compact height and 720 the
// first with the full sizes. The number alone serves as the test name suffix.
INSTANTIATE_TEST_SUITE_P(Heights, CompactView,
                         ::testing::Values(CompactCase{719, 25, 15, 24, 170, 230},
                                           CompactCase{720, 28, 16, 52, 245, 280}),
                         [](const auto &param) { return std::to_string(param.param.windowHeight); });

} // namespace
