#include "app/osvara_state.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/toast/qent_toast.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "qml_test.h"
#include "wait.h"

#include <QQmlComponent>
#include <QTest>
#include <memory>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

class RootFrame : public test::QmlTest {
protected:
    void TearDown() override
    {
        SnackbarQueue::instance().reset();
        test::QmlTest::TearDown();
    }
    test::FakeScheduler clock; // outlives the pages, which stop their timers on it
    app::OsvaraState state{{}};
};

TEST_F(RootFrame, RoutesOpenOnTheNavigatorAndBackReturns)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    NavigatorKey key;
    key.attach(find<QQuickItem>(u"navigator"_s));
    QentNavigationService nav(key);
    EXPECT_FALSE(nav.canPop());
    nav.back(); // one route: nothing happens
    EXPECT_EQ(key.navigator()->property("depth").toInt(), 1);

    auto left = nav.to(u"/ChatPAGE"_s);
    ASSERT_TRUE(left.has_value());
    ASSERT_TRUE(test::waitFor([&] { return find<QObject>(u"routeErrorText"_s) != nullptr; }));
    EXPECT_EQ(find<QObject>(u"routeErrorText"_s)->property("text").toString(),
              u"/ChatPAGE Route does not exist"_s);
    EXPECT_TRUE(nav.canPop());
    nav.back();
    ASSERT_TRUE(test::waitFor([&] { return left->isFinished(); }));
    EXPECT_EQ(key.navigator()->property("depth").toInt(), 1);

    // Two routes deep, clearAllTo leaves only the page it opens.
    const auto current = [&] { return key.navigator()->property("currentItem").value<QQuickItem *>(); };
    QQuickItem *start = current();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(nav.to(u"/ChatPAGE"_s).has_value());
    ASSERT_TRUE(nav.to(u"/NoSuchPage"_s).has_value());
    ASSERT_TRUE(test::waitFor([&] { return key.navigator()->property("depth").toInt() == 3; }));
    ASSERT_TRUE(nav.clearAllTo(u"/onboarding/setup"_s).has_value());
    ASSERT_TRUE(test::waitFor(
        [&] { return key.navigator()->property("depth").toInt() == 1 && current() && current() != start; }));
    EXPECT_EQ(current()->property("routeName").toString(), u"/onboarding/setup"_s);
    EXPECT_FALSE(nav.canPop());
}

TEST_F(RootFrame, ToastsShowAboveTheRoutes)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    QentToast::showError(u"Please Try Again"_s);
    ASSERT_NE(SnackbarQueue::instance().current(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return find<QObject>(u"snackbarTitle"_s) != nullptr; }));
    EXPECT_EQ(find<QObject>(u"snackbarTitle"_s)->property("text").toString(), u"Error"_s);
}

// A page that opens as a popup over the whole window (a file's text page) leaves the toast on top:
// drawn over the page and answering a tap.
TEST_F(RootFrame, AToastShowsAndAnswersAboveAPageCoveringTheWindow)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    QQmlComponent component(&engine());
    component.setData("import QtQuick\nimport QtQuick.Controls.Basic\n"
                      "Popup { modal: true; padding: 0; closePolicy: Popup.NoAutoClose\n"
                      "  background: Rectangle { color: \"#FF0000FF\" } }",
                      QUrl(u"qrc:/covering_page.qml"_s));
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{u"parent"_s, QVariant::fromValue(root)},
                                               {u"width"_s, root->width()},
                                               {u"height"_s, root->height()}}));
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    QMetaObject::invokeMethod(page.get(), "open");
    ASSERT_TRUE(test::waitFor([&] { return page->property("opened").toBool(); }));

    int viewed = 0;
    QentToast::showTaskResult(u"Your scheduled task finished."_s, [&viewed] { ++viewed; });
    ASSERT_TRUE(test::waitFor([] {
        auto *c = SnackbarQueue::instance().current();
        return c && c->isOpen();
    }));
    QQuickItem *box = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        box = find<QQuickItem>(u"snackbarBox"_s);
        return box && box->mapToScene(QPointF(0, 0)).y() >= 0 && box->height() > 0;
    }));
    const QPoint centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint();
    const QImage frame = window().grabWindow();
    ASSERT_FALSE(frame.isNull());
    const qreal ratio = frame.devicePixelRatio();
    EXPECT_NE(frame.pixelColor(QPoint(qRound(centre.x() * ratio), qRound(centre.y() * ratio))),
              QColor(0, 0, 255))
        << "the toast lies under the page";
    QTest::mouseClick(&window(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(test::waitFor([&] { return viewed == 1; }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(RootFrame, TheFinishingPageOpensOverTheSetupAndClosesWhenItFinishes)
{
    QQuickItem *root = load("import Osvara\nOsvara {}", {{u"appState"_s, QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    QQuickItem *navigator = find<QQuickItem>(u"navigator"_s);
    ASSERT_NE(navigator, nullptr);
    onboarding::OnboardingFinishingController::Services s;
    s.status = [] { return Future<profile::ProfileResult>(); }; // never answers
    s.scheduler = &clock;
    auto *finishing = new onboarding::OnboardingFinishingController(std::move(s), &state);
    state.showFinishingPage(finishing);
    ASSERT_TRUE(test::waitFor([&] { return find<QObject>(u"onboardingFinishingPage"_s) != nullptr; }));
    EXPECT_EQ(navigator->property("depth").toInt(), 2);
    emit finishing->finished(true);
    ASSERT_TRUE(test::waitFor([&] { return navigator->property("depth").toInt() == 1; }));
}

} // namespace
