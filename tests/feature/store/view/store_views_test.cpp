// The agent detail header and its connections over decided values: each button, ring and status
// state, the status tip, and the provider rows; any QML warning fails and each state leaves a
// picture for a person to look at.
#include "feature/store/view/service_detail_header_value.h"
#include "feature/store/view/service_provider_rows.h"
#include "qml_test.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QQuickItem>
#include <QTest>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// A manifest with just a name is enough to be read, which keeps the test packs short. The function
// returns a value and so cannot use ASSERT; on a failed read the EXPECT prints the JSON at fault.
ServicePack pack(const char *json)
{
    auto read = ServicePack::fromCatalogJson(object(json));
    EXPECT_TRUE(read.hasValue()) << json;
    return read.value();
}

// Takes the pack and an optional operation through the real steps: the presentation is resolved
// from both, the header state from the pack, the presentation and busy, and the drawn value from
// that state. A null operationJson means that no operation is known. The last two arguments of
// resolve() are true in all these tests.
ServiceDetailHeaderValue header(const char *packJson, const char *operationJson, bool busy = false)
{
    const ServicePack p = pack(packJson);
    std::optional<SaasPackOperation> op;
    if (operationJson)
        op = SaasPackOperation::fromJson(object(operationJson));
    return ServiceDetailHeaderValue::from(
        ServiceDetailHeaderState::resolve(p, ServiceDetailPresentation::resolve(op, p), busy, true, true));
}

// Installed, enabled and ready, with only the lifecycle offline. Alone it leads to "Check again";
// with a failed operation it leads to "Try again".
constexpr const char *offlinePack = R"({"manifest":{"name":"Files","description":"Your files, anywhere."},
    "installed":true,"enabled":true,"runtimeReady":true,"runtimeLifecycle":"offline"})";

// Shows one component at a time over values made in the test, with no controller and no network. A
// test loads a value, reads the parts by object name, clicks them, and reads from the root object
// what the component reported back.
class StoreViews : public test::QmlTest {
protected:
    // The root counts the presses, so a test can tell a press that was passed on from one that was
    // swallowed. Its value property can be written after loading, which lets a test move the same
    // live header to another state.
    QQuickItem *loadHeader(const ServiceDetailHeaderValue &value)
    {
        return load(R"(
import QtQuick
import Osvara.Store
Rectangle {
    id: root
    required property serviceDetailHeaderValue value
    property int primaryPresses: 0
    property int cancelPresses: 0
    color: "#111214"
    ServiceDetailHeader {
        objectName: "header"
        x: 24; y: 24; width: 620
        header: root.value
        reducedMotion: true
        onPrimaryPressed: root.primaryPresses += 1
        onCancelPressed: root.cancelPresses += 1
    }
}
)",
                    {{u"value"_s, QVariant::fromValue(value)}}, {680, 200});
    }
    QQuickItem *item(const QString &name) { return findVisual(window().contentItem(), name); }
    // Gives an empty string for an item that does not exist, so a wrong name fails the comparison
    // and does not crash the test.
    QString text(const QString &name)
    {
        QQuickItem *i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    void shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(screenshot(u"store_"_s + name + u".png"_s));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
    // Sends a real mouse event to the window at the target's centre. Qt delivers it only to what
    // is visible, enabled and on top there, and the tests that expect no press depend on this. If
    // the target is missing, only this helper is left and the test goes on.
    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
};

// The label takes the 120 credits, not the 999 cents. With no operation running there is a button
// and no progress ring.
TEST_F(StoreViews, PrimaryButtonsForPricedAndFreeAgents)
{
    QQuickItem *root = loadHeader(header(
        R"({"manifest":{"name":"Deep Research"},"acquired":false,"acquisitionPriceCents":999,"acquisitionPriceCredits":120})",
        nullptr));
    ASSERT_TRUE(root);
    EXPECT_EQ(text(u"primaryLabel"_s), u"Get for 120 credits"_s);
    EXPECT_TRUE(item(u"primaryButton"_s)->isVisible());
    EXPECT_FALSE(item(u"installProgress"_s)->isVisible());
    EXPECT_FALSE(item(u"statusButton"_s)->isVisible());
    click(item(u"primaryButton"_s));
    EXPECT_EQ(root->property("primaryPresses").toInt(), 1);
    shoot(u"get_priced"_s);
}

TEST_F(StoreViews, EnableAndABusyButtonThatCannotBePressed)
{
    QQuickItem *root = loadHeader(header(R"({"manifest":{"name":"Trip Planner"}})", nullptr, true));
    ASSERT_TRUE(root);
    // While busy the label keeps its text but is hidden, and the busy mark stands in its place. So
    // the text is checked apart from its visibility.
    EXPECT_EQ(text(u"primaryLabel"_s), u"Enable"_s);
    EXPECT_FALSE(item(u"primaryLabel"_s)->isVisible());
    EXPECT_TRUE(item(u"primaryBusy"_s)->isVisible());
    click(item(u"primaryButton"_s));
    EXPECT_EQ(root->property("primaryPresses").toInt(), 0);
    // The same agent, no longer busy, is given to the header already on screen, and its bindings
    // must bring the label back.
    root->setProperty("value",
                      QVariant::fromValue(header(R"({"manifest":{"name":"Trip Planner"}})", nullptr)));
    EXPECT_TRUE(item(u"primaryLabel"_s)->isVisible());
    shoot(u"enable"_s);
}

TEST_F(StoreViews, ADownloadShowsADeterminateRingWithAStopMark)
{
    // The sizes show the unit: 41943040 / 1048576 is 40.0 and 14050918 / 1048576 is 13.4, so an MB
    // here is 1024 × 1024 bytes. The percentage 33.5 is rounded for the text, to 34%, but not for
    // the ring, which gets 0.335.
    QQuickItem *root = loadHeader(header(R"({"manifest":{"name":"Trip Planner"}})",
                                         R"({"kind":"enable","state":"downloading","percentage":33.5,
                                             "downloadedBytes":14050918,"totalBytes":41943040})"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(item(u"installProgress"_s)->isVisible());
    EXPECT_FALSE(item(u"primaryButton"_s)->isVisible());
    EXPECT_EQ(text(u"runningStatus"_s), u"Downloading… 34%"_s);
    EXPECT_EQ(text(u"runningDetail"_s), u"13.4 MB of 40.0 MB"_s);
    EXPECT_TRUE(item(u"progressRing"_s)->property("determinate").toBool());
    EXPECT_DOUBLE_EQ(item(u"progressRing"_s)->property("value").toDouble(), 0.335);
    EXPECT_TRUE(item(u"stopMark"_s)->isVisible());
    EXPECT_FALSE(item(u"statusButton"_s)->isVisible());
    // The ring itself takes the press that cancels; the stop mark only tells that it may.
    click(item(u"progressRing"_s));
    EXPECT_EQ(root->property("cancelPresses").toInt(), 1);
    shoot(u"downloading"_s);
}

// This operation carries no percentage, so the ring has no definite value. In this state the stop
// mark is gone, and a click on the ring must not reach the page as a cancel.
TEST_F(StoreViews, FinishingSetupCannotBeCancelled)
{
    QQuickItem *root = loadHeader(
        header(R"({"manifest":{"name":"Trip Planner"}})", R"({"kind":"enable","state":"activating"})"));
    ASSERT_TRUE(root);
    EXPECT_EQ(text(u"runningStatus"_s), u"Finishing setup…"_s);
    EXPECT_FALSE(item(u"progressRing"_s)->property("determinate").toBool());
    EXPECT_FALSE(item(u"stopMark"_s)->isVisible());
    click(item(u"progressRing"_s));
    EXPECT_EQ(root->property("cancelPresses").toInt(), 0);
    shoot(u"finishing"_s);
}

// Both states are warnings with the same triangle, and only the tone tells them apart. The status
// item is fetched once and read again after the change, because the header updates it in place.
TEST_F(StoreViews, OfflineIsAnAmberTriangleAndAFailureARedOne)
{
    QQuickItem *root = loadHeader(header(offlinePack, nullptr));
    ASSERT_TRUE(root);
    EXPECT_EQ(text(u"primaryLabel"_s), u"Check again"_s);
    QQuickItem *status = item(u"statusButton"_s);
    ASSERT_TRUE(status->isVisible());
    EXPECT_TRUE(status->property("warning").toBool());
    EXPECT_EQ(status->property("tone").value<QColor>(), QColor(u"#FFB020"_s));
    shoot(u"check_again"_s);

    // The pack is still offline here. The failed operation takes precedence and changes both label
    // and colour.
    root->setProperty("value",
                      QVariant::fromValue(header(offlinePack, R"({"kind":"sync","state":"failed"})")));
    EXPECT_EQ(text(u"primaryLabel"_s), u"Try again"_s);
    EXPECT_TRUE(status->property("warning").toBool());
    EXPECT_EQ(status->property("tone").value<QColor>(), QColor(u"#FF5A5F"_s));
    shoot(u"try_again"_s);
}

TEST_F(StoreViews, TheStatusTipTellsTheStatus)
{
    ServiceDetailHeaderValue value = header(R"({"manifest":{"name":"Trip Planner"}})", nullptr);
    // These fields are filled in by hand, so the tip is tested whatever states the resolver would
    // show it for.
    value.showsStatusButton = true;
    value.statusTitle = u"Agent status"_s;
    value.statusMessage = u"This status may affect setup or availability."_s;
    QQuickItem *root = loadHeader(value);
    ASSERT_TRUE(root);
    click(item(u"statusButton"_s));
    QQuickItem *tip = item(u"statusTip"_s);
    ASSERT_TRUE(tip);
    // The tip is active as soon as the click is handled but is shown a moment later, so the
    // picture has to wait for shown.
    EXPECT_TRUE(tip->property("active").toBool());
    EXPECT_EQ(tip->property("title").toString(), u"Agent status"_s);
    ASSERT_TRUE(test::waitFor([&] { return tip->property("shown").toBool(); }));
    shoot(u"status_tip"_s);
}

// Adds the provider rows to the header tests' helpers. The model is a member because the QML gets
// a raw pointer to it, and it must live until the fixture has been torn down.
class ConnectionsView : public StoreViews {
protected:
    ServiceProviderRows rows;
    // Builds one agent with three providers in three conditions: gmail connected, calendar
    // expired, and x announced but not yet available. The flag active goes both into the rows and
    // into the subtitle, so the two cannot disagree.
    QQuickItem *loadSection(bool active)
    {
        const ServicePack p =
            pack(R"({"manifest":{"auth":{"type":"google-workspace","connectionModel":"single-connection",
            "providerIds":["gmail","calendar","x"]},
            "providers":[{"id":"gmail","name":"Gmail","capabilities":["read_mail"]},
                         {"id":"calendar","name":"Calendar"},
                         {"id":"x","name":"X","status":"Coming Soon"}]},
            "connectionStatus":[{"providerId":"gmail","status":"connected"},{"providerId":"calendar","status":"expired"}]})");
        ServiceProviderRow::Context context{active, p.supportsProviderAuth(), {}, false, true, true};
        rows.setRows(ServiceProviderRow::rowsOf(p, context));
        // The root keeps the provider id from the last connect and the last disconnect, so a test
        // sees both which signal came and for which row.
        return load(R"(
import QtQuick
import Osvara.Store
Rectangle {
    id: root
    required property ServiceProviderRows rowsObject
    required property string subtitleText
    property string connected
    property string disconnected
    color: "#111214"
    ServiceProvidersSection {
        x: 24; y: 24
        rows: root.rowsObject
        subtitle: root.subtitleText
        onConnectPressed: (id) => root.connected = id
        onDisconnectPressed: (id) => root.disconnected = id
    }
}
)",
                    {{u"rowsObject"_s, QVariant::fromValue(&rows)},
                     {u"subtitleText"_s, ServiceProviderRow::sectionSubtitle(active)}},
                    {620, 320});
    }
};

TEST_F(ConnectionsView, ActiveAgentShowsEnabledFixAccessAndSoon)
{
    QQuickItem *root = loadSection(true);
    ASSERT_TRUE(root);
    // Must hold before the rows are taken by position below. They follow the order of the
    // manifest's providers: gmail, calendar, x.
    ASSERT_EQ(visualDescendants(window().contentItem(), u"providerRow"_s).size(), 3);
    EXPECT_EQ(rows.data(rows.index(0), ServiceProviderRows::ActionLabelRole).toString(), u"Enabled"_s);
    EXPECT_EQ(rows.data(rows.index(1), ServiceProviderRows::ActionLabelRole).toString(), u"Fix access"_s);
    EXPECT_EQ(rows.data(rows.index(2), ServiceProviderRows::ActionLabelRole).toString(), u"Soon"_s);
    EXPECT_EQ(text(u"connectionsSubtitle"_s), u"Choose which apps Osvara can use for you."_s);
    const auto rowItems = visualDescendants(window().contentItem(), u"providerRow"_s);
    // The same button means different things by row: "Fix access" on the expired calendar asks to
    // connect it again, while "Enabled" on gmail asks to disconnect it.
    click(findVisual(rowItems.at(1), u"providerAction"_s));
    EXPECT_EQ(root->property("connected").toString(), u"calendar"_s);
    click(findVisual(rowItems.at(0), u"providerAction"_s));
    EXPECT_EQ(root->property("disconnected").toString(), u"gmail"_s);
    shoot(u"connections"_s);
}

TEST_F(ConnectionsView, AnInactiveAgentShowsPadlocks)
{
    QQuickItem *root = loadSection(false);
    ASSERT_TRUE(root);
    EXPECT_EQ(text(u"connectionsSubtitle"_s), u"Enable this Agent before connecting your apps."_s);
    // Only visible padlocks are counted, as a row may hold a hidden one. Three rows give two
    // locks; the count does not tell which row goes without.
    int padlocks = 0;
    for (QQuickItem *lock : visualDescendants(window().contentItem(), u"padlock"_s))
        padlocks += lock->isVisible() ? 1 : 0;
    EXPECT_EQ(padlocks, 2);
    shoot(u"connections_inactive"_s);
}

} // namespace

namespace {

class PromptLogoView : public StoreViews {
protected:
    // The window of 96 is the tile of 72 with a margin of 12 on each side, so the picture shows
    // the logo alone.
    QQuickItem *loadLogo(const QString &title, const QString &logoUrl, bool framed)
    {
        return load(R"(
import QtQuick
import Osvara.Store
Rectangle {
    id: root
    required property string logoTitle
    required property string logoUrl
    required property bool framed
    color: "#111214"
    PromptLogo {
        objectName: "logo"
        x: 12; y: 12
        size: 72
        title: root.logoTitle
        logoUrl: root.logoUrl
        framed: root.framed
    }
}
)",
                    {{u"logoTitle"_s, title}, {u"logoUrl"_s, logoUrl}, {u"framed"_s, framed}}, {96, 96});
    }
};

// An address that is not http(s) never loads; the initials stand on the square, which framed is
// 76% of the tile.
TEST_F(PromptLogoView, InitialsStandInForAnAddressThatIsNotLoaded)
{
    for (const bool framed : {false, true}) {
        // Adds the value of framed to any failure message from this pass, since both passes run
        // the same lines.
        SCOPED_TRACE(framed);
        for (const QString &address : {u"ftp://cdn.example/logo.png"_s, u"logos/a.png"_s, u""_s}) {
            // The logo is loaded anew for each address, so nothing is left over from the one
            // before. The title has stray spaces and three words: the initials skip the spaces,
            // take the first two words and are capitals, which gives "DP".
            ASSERT_TRUE(loadLogo(u"  data  pipeline tools "_s, address, framed));
            EXPECT_EQ(text(u"promptLogoInitials"_s), u"DP"_s);
            EXPECT_TRUE(item(u"promptLogoInitials"_s)->isVisible());
            // The image gets no source at all, so the address is turned down before a load is
            // tried and no load error can be logged.
            EXPECT_TRUE(item(u"promptLogoImage"_s)->property("source").toUrl().isEmpty());
            EXPECT_FALSE(item(u"promptLogoImage"_s)->isVisible());
            // Framed, the square is 72 × 0.76 = 54.72 wide; unframed it fills the 72 of the tile.
            EXPECT_DOUBLE_EQ(item(u"promptLogoInitials"_s)->parentItem()->width(), framed ? 72 * 0.76 : 72);
        }
        shoot(framed ? u"prompt_logo_framed"_s : u"prompt_logo"_s);
    }
}

} // namespace
