/*
 * Loads the root view and the startup error view from the Osvara module and checks what they show,
 * reading items by object name. The root gets its state as an initial property, and a later change
 * of that state has to reach the page that is already open.
 */
#include "app/osvara_state.h"
#include "qml_test.h"
#include "wait.h"

#include <QtQml/qqmlextensionplugin.h>

// Links in the statically built QML module; without it the plugin is not registered and the Osvara
// import cannot be resolved.
Q_IMPORT_QML_PLUGIN(OsvaraPlugin)

using namespace osvara;

class RootView : public test::QmlTest {
protected:
    // Outlives the view, as the application's state does.
    app::OsvaraState state{{}};
};

TEST_F(RootView, LoadsWithoutWarningsAndShowsTheFirstRoute)
{
    QQuickItem *root =
        load("import Osvara\nOsvara {}", {{QStringLiteral("appState"), QVariant::fromValue(&state)}});
    ASSERT_NE(root, nullptr);
    auto *routeName = find<QObject>(QStringLiteral("routeName"));
    ASSERT_NE(routeName, nullptr);
    EXPECT_EQ(routeName->property("text").toString(), QStringLiteral("/"));
    EXPECT_FALSE(find<QQuickItem>(QStringLiteral("startupNotice"))->isVisible());
    // Set after loading on purpose: the notice must appear through its binding, without a reload.
    state.setStartupNotice(QStringLiteral("Your saved settings could not be read"));
    EXPECT_TRUE(find<QQuickItem>(QStringLiteral("startupNotice"))->isVisible());
    screenshot(QStringLiteral("root_view.png"));
}

TEST_F(RootView, StartupErrorViewShowsTheMessage)
{
    QQuickItem *root =
        load("import Osvara\nStartupErrorView { message: \"Invalid runtime environment: 'x'\" }");
    ASSERT_NE(root, nullptr);
    auto *message = find<QObject>(QStringLiteral("startupErrorMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(
        message->property("text").toString().startsWith(QStringLiteral("Invalid runtime environment")));
}
