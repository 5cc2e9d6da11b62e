// The profile views offscreen, failing on any QML warning: the account page embedded and as the
// "/account" route without a user, its two actions and their spinners, the avatar letter and
// picture rules, the grouped credits, the header, and the contact support page with its toasts.
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"
#include "core/toast/snackbar_queue.h"
#include "feature/chat/model/network/fake_transport.h"
#include "feature/profile/controller/account_route_args.h"
#include "feature/profile/controller/contact_support_logic.h"
#include "feature/profile/controller/get_profile_controller.h"
#include "feature/profile/model/contact_links.h"
#include "qml_test.h"
#include "themed_view_test.h"
#include "wait.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;

namespace {

// Creates the folder on every call, which costs nothing when it exists, since mkpath also succeeds
// then. The path is relative, so pictures land under the test run's working directory:
// "credits_card" becomes "screenshots/credits_card.png".
QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

// Keeps every request waiting, so that a deletion stays under way.
struct HeldTransport : core::HttpInterceptor {
    std::vector<core::RequestHandler> held;
    // Keeping the handler without calling it leaves the request unanswered. The size of held
    // therefore also tells how many requests have come this far.
    void onRequest(core::HttpRequest, core::RequestHandler handler) override { held.push_back(handler); }
};

core::CurrentUser ada()
{
    core::CurrentUser u;
    u.id = u"user-1"_s;
    u.name = u"Ada Lovelace"_s;
    u.email = u" ada@example.com "_s;
    return u;
}

// Fixture for the views: it finds items by objectName, clicks them at their centre and supplies a
// real controller. The controller's services share one client, whose requests end in
// HeldTransport.
class ProfileViewTest : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        // The credits expect "1,250" with a comma, which is American English grouping. Without a
        // fixed default locale the result would depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        client->setBaseUrl(u"http://backend.test"_s);
        // Added before a test starts any request, so that a request is held here and does not go
        // out to the network.
        client->addInterceptor(transport);
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so leaving it set would change number
        // formatting in tests that run later.
        QLocale::setDefault(QLocale::c());
        test::QmlTest::TearDown();
    }

    // The drawn item of that name first: the page frame's title bar has no QObject parent.
    QQuickItem *named(const QString &objectName) const
    {
        // value(0) gives a null pointer when the list is empty, and only then does find take over.
        QQuickItem *drawn = all(objectName).value(0);
        return drawn ? drawn : find<QQuickItem>(objectName);
    }
    // A missing item yields "<missing accountName>" or the like, so a failed comparison names the
    // absent item and does not look like an empty text.
    QString text(const QString &objectName) const
    {
        QQuickItem *item = named(objectName);
        return item ? item->property("text").toString() : u"<missing "_s + objectName + u'>';
    }
    // isVisible also takes the parents into account, so an item inside a hidden one counts as
    // hidden. An item that does not exist counts as not shown too, so EXPECT_FALSE(shown(...))
    // passes for either reason.
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = named(objectName);
        return item && item->isVisible();
    }
    void press(const QString &objectName)
    {
        QQuickItem *item = named(objectName);
        // An ASSERT leaves only this function, not the calling test, which goes on to its own
        // checks of the press's effect.
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        (void)window().grabWindow(); // lays out and renders the frame the press lands on
        // The click needs window coordinates, so the item's own centre is mapped through all its
        // parents. An unscaled item of 100 by 40 placed at (10, 20) is pressed at (60, 40).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // The callbacks only count, so a press can be checked without a log-out or a deletion taking
    // place. They capture the fixture, which must outlive any page holding these args. A nullopt
    // user stands for an account page without a user.
    AccountRouteArgs countingArgs(std::optional<core::CurrentUser> user)
    {
        AccountRouteArgs args;
        args.user = std::move(user);
        args.logOut = [this] { ++logOuts; };
        args.deleteAccount = [this] { ++deletions; };
        return args;
    }

    // The two busy states arrive by different ways: loggingOut is a property set here from
    // outside, while a running deletion is read from the controller's state.
    QQuickItem *loadAccount(const AccountRouteArgs &args, bool loggingOut = false)
    {
        return load("import QtQuick\nimport Osvara.Profile\nAccountPage {}",
                    {{u"controller"_s, QVariant::fromValue(&controller)},
                     {u"args"_s, QVariant::fromValue(args)},
                     {u"embedded"_s, true},
                     {u"loggingOut"_s, loggingOut}},
                    {420, 560});
    }

    // The declaration order from here to the controller matters, as members are initialised in
    // that order: the repositories take the client, and the controller takes both services. Moving
    // one above what it uses would hand over an unconstructed member.
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<HeldTransport> transport = std::make_shared<HeldTransport>();
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(client));
    std::shared_ptr<ProfileNetworkService> profileService =
        std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                std::make_shared<ProfileNetworkRepository>(client));
    GetProfileController controller{messages, profileService, std::nullopt};
    int logOuts = 0;
    int deletions = 0;
};

TEST_F(ProfileViewTest, TheEmbeddedAccountPageShowsTheUserAndRunsItsActions)
{
    ASSERT_NE(loadAccount(countingArgs(ada())), nullptr);
    EXPECT_EQ(text(u"accountName"_s), u"Ada Lovelace"_s);
    EXPECT_EQ(text(u"accountEmail"_s), u"ada@example.com"_s);
    EXPECT_EQ(text(u"avatarLetter"_s), u"A"_s);
    EXPECT_EQ(text(u"accountPictureCaption"_s), u"Tap to change profile picture"_s);
    EXPECT_FALSE(shown(u"profilePageBar"_s)); // the column alone
    // 64 is the avatar's size on the embedded page; the route's page draws it at 96.
    EXPECT_EQ(find<QQuickItem>(u"avatar"_s)->width(), 64);
    press(u"deleteAccountButton"_s);
    press(u"logOutButton"_s);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(logOuts, 1);
    window().setColor(QColor(u"#FF0F1013"_s)); // the sheet's background behind the column
    EXPECT_TRUE(screenshot(screenshotPath(u"account_embedded"_s)));
}

TEST_F(ProfileViewTest, WhileADeletionOrALogOutRunsTheirButtonsSpinAndDoNothing)
{
    // The true marks the log-out as running, so both buttons are busy once the deletion has
    // started as well.
    ASSERT_NE(loadAccount(countingArgs(ada()), true), nullptr);
    (void)controller.deleteAccount(); // held: the deletion stays under way
    ASSERT_TRUE(controller.state().isDeletingAccount);
    // The page follows the controller's state, so the test polls for the spinner and does not
    // expect it at once. The checks after it rely on the page having caught up.
    ASSERT_TRUE(test::waitFor([&] { return shown(u"deleteAccountSpinner"_s); }));
    EXPECT_FALSE(shown(u"deleteAccountText"_s));
    EXPECT_TRUE(shown(u"logOutSpinner"_s));
    EXPECT_FALSE(shown(u"logOutText"_s));
    press(u"deleteAccountButton"_s);
    press(u"logOutButton"_s);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(logOuts, 0);
    // The one held request is the deletion the test started itself. A second one would mean that a
    // press had reached the controller in spite of the spinner.
    EXPECT_EQ(transport->held.size(), 1u);
    window().setColor(QColor(u"#FF0F1013"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"account_busy"_s)));
}

TEST_F(ProfileViewTest, TheAccountRouteWithoutAUserShowsTheFallbacks)
{
    // The route generator knows neither the args type nor the controller by itself. These hooks
    // let it recognise AccountRouteArgs inside the QVariant and obtain the controller for the page
    // it builds.
    core::RouteHooks hooks;
    hooks.isAccountRouteArgs = &AccountRouteArgs::isAccountRouteArgs;
    hooks.profileController = [this] { return &controller; };
    QQuickItem *navigator = load("import QtQuick\nimport Osvara.Shared\nAppNavigator {}", {}, {480, 720});
    ASSERT_NE(navigator, nullptr);
    core::NavigatorKey key;
    // The service reaches the navigator through the key, so the key has to be attached before the
    // route is requested.
    key.attach(navigator);
    ASSERT_TRUE(core::QentNavigationService(key, std::make_shared<core::RouteGenerator>(std::move(hooks)))
                    .toWithParameters(core::routes::account, QVariant::fromValue(countingArgs(std::nullopt)))
                    .has_value());
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"accountPage"_s) != nullptr; }));
    // press() computes its point from where the item is now, so the test waits until the navigator
    // is no longer busy before it clicks or takes a picture.
    ASSERT_TRUE(test::waitFor([&] { return navigator->property("busy") == false; }));
    EXPECT_EQ(text(u"profilePageTitle"_s), u"Account"_s);
    EXPECT_TRUE(shown(u"profilePageBack"_s));
    EXPECT_EQ(text(u"accountName"_s), u"Osvara User"_s);
    EXPECT_EQ(text(u"accountEmail"_s), u"No email"_s);
    // The letter comes from the fallback name "Osvara User", so it agrees with the name shown
    // beside it.
    EXPECT_EQ(text(u"avatarLetter"_s), u"O"_s);
    EXPECT_EQ(text(u"deleteAccountText"_s), u"Delete Account"_s);
    EXPECT_EQ(text(u"logOutText"_s), u"Log out"_s);
    EXPECT_EQ(find<QQuickItem>(u"avatar"_s)->width(), 96);
    press(u"logOutButton"_s);
    EXPECT_EQ(logOuts, 1);
    EXPECT_TRUE(screenshot(screenshotPath(u"account_route_no_user"_s)));
}

// One row of the avatar table. The name appears in failure messages only, as the generated test
// names use the row's index; an empty picture means that none is set.
struct LetterCase {
    const char *name;
    QString userName;
    QString picture;
    QString letter;
};

class AvatarLetters : public ProfileViewTest, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(AvatarLetters, TheLetterStandsInForAMissingOrRefusedPicture)
{
    const LetterCase &c = GetParam();
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nAvatar { size: 96 }",
                   {{u"name"_s, c.userName}, {u"pictureUrl"_s, c.picture}}, {120, 120}),
              nullptr);
    EXPECT_EQ(text(u"avatarLetter"_s), c.letter) << c.name;
    EXPECT_TRUE(shown(u"avatarLetter"_s)) << c.name;
    // An empty source shows that the address was refused before any loading. A picture that was
    // tried and failed would keep its source, as the failing picture's test below expects.
    EXPECT_TRUE(find<QQuickItem>(u"avatarPicture"_s)->property("source").toUrl().isEmpty()) << c.name;
    EXPECT_EQ(find<QQuickItem>(u"avatarLetter"_s)->property("font").value<QFont>().pixelSize(), 22);
}

// " grace" is trimmed and upper-cased to "G", and a name of spaces alone falls back to "O". The
// family emoji is four emoji held together by three zero-width joiners, 11 UTF-16 units in all;
// cutting after the first unit would leave half a surrogate pair, so the whole cluster must come
// back. The last two rows have a usable name but a picture address with a file or data scheme,
// which must not be loaded.
INSTANTIATE_TEST_SUITE_P(
    Table, AvatarLetters,
    ::testing::Values(LetterCase{"name", u" grace"_s, {}, u"G"_s},
                      LetterCase{"emoji",
                                 u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 Team"_s,
                                 {},
                                 u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s},
                      LetterCase{"spaces", u"   "_s, {}, u"O"_s},
                      LetterCase{"file picture", u"Ada"_s, u"file:///etc/hosts"_s, u"A"_s},
                      LetterCase{"data picture", u"Ada"_s, u"data:image/png;base64,iVBORw0KGgo="_s, u"A"_s}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(ProfileViewTest, APictureThatFailsToLoadShowsTheLetter)
{
    // The fixture fails on unexpected QML warnings, so both expected lines are announced before
    // the load that provokes them.
    expectLogLine(u"avatarPicture"_s); // the image's own load warning
    expectLogLine(u"Connection refused"_s);
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nAvatar { size: 96 }",
                   {{u"name"_s, u"ada"_s}, {u"pictureUrl"_s, u" http://127.0.0.1:9/missing.png "_s}},
                   {120, 120}),
              nullptr);
    QQuickItem *picture = find<QQuickItem>(u"avatarPicture"_s);
    // The spaces around the address are gone, so the picture address is trimmed just as names and
    // emails are.
    EXPECT_EQ(picture->property("source").toUrl(), QUrl(u"http://127.0.0.1:9/missing.png"_s));
    ASSERT_TRUE(test::waitFor([&] { return picture->property("status").toInt() == 3; })); // Image.Error
    // The picture had a permitted address and a source, so the letter must depend on the load's
    // outcome and not merely on whether an address is present.
    EXPECT_TRUE(shown(u"avatarLetter"_s));
    EXPECT_FALSE(shown(u"avatarCircle"_s));
    EXPECT_EQ(text(u"avatarLetter"_s), u"A"_s);
}

// Answers every request on a loopback port with one wide PNG picture.
class PictureServer : public QTcpServer {
public:
    PictureServer()
    {
        // One flat colour reads the same at the picture's middle however the image is scaled, and
        // PNG is lossless, so a test may compare that pixel exactly.
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(QColor(u"#3B82F6"_s));
        // The picture is encoded into _png once, before listening starts, so each answer sends the
        // same finished bytes.
        QBuffer buffer(&_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // nextPendingConnection returns null.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A blank line ends the header of a GET request, which has no body. Until it
                    // arrives there is nothing to answer, and readyRead fires again with more
                    // data.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(_png.size()) + "\r\n\r\n" + _png);
                    // Closes only after the pending bytes are written, so the picture is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                // Deletion is deferred because the socket is still emitting its own signal at this
                // point. Without it, sockets would pile up as children of the server until the
                // server goes.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is named, so the system picks a free one and parallel runs do not collide. url()
        // is of use only after this call, since serverPort() is 0 until the server listens.
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return u"http://127.0.0.1:"_s + QString::number(serverPort()) + u"/me.png"_s; }

private:
    QByteArray _png;
};

TEST_F(ProfileViewTest, ALoadedPictureCoversTheCircle)
{
    // The server lives on the test's own thread and answers from its event loop, which runs while
    // waitFor polls. It must stay in scope until the picture has loaded.
    PictureServer server;
    ASSERT_TRUE(server.isListening());
    QQuickItem *avatar = load("import QtQuick\nimport Osvara.Profile\nAvatar { size: 96 }",
                              {{u"name"_s, u"ada"_s}, {u"pictureUrl"_s, server.url()}}, {120, 120});
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return avatar->property("showsPicture").toBool(); }));
    EXPECT_TRUE(shown(u"avatarCircle"_s));
    EXPECT_FALSE(shown(u"avatarLetter"_s));
    // The picture fills the middle once the canvas has painted; the corners outside the circle
    // keep the window's colour.
    QImage frame;
    // The avatar is 96 wide, so with its corner at the window's origin (48, 48) is the middle of
    // the circle.
    EXPECT_TRUE(test::waitFor([&] {
        frame = window().grabWindow();
        return frame.pixelColor(48, 48) == QColor(u"#3B82F6"_s);
    }));
    // (2, 2) lies about 65 pixels from the middle, well beyond the radius of 48, so the picture's
    // colour there would mean that it was not clipped to the circle.
    EXPECT_NE(frame.pixelColor(2, 2), QColor(u"#3B82F6"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"avatar_picture"_s)));
}

// A raw balance and the text the card must show for it.
struct CreditsCase {
    qint64 balance;
    QString shown;
};

class Credits : public ProfileViewTest, public ::testing::WithParamInterface<CreditsCase> {};

TEST_P(Credits, GroupedByTheLocaleAndNeverNegative)
{
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nCreditsCard { width: 360 }",
                   {{u"balance"_s, GetParam().balance}}, {380, 80}),
              nullptr);
    EXPECT_EQ(text(u"creditsAmount"_s), GetParam().shown);
    // The rows would all write the same file, so only the balance of 1250 saves a picture.
    if (GetParam().balance == 1250) {
        EXPECT_TRUE(screenshot(screenshotPath(u"credits_card"_s)));
    }
}

// With the fixture's American locale 1250 becomes "1,250" and 1000000 gets two separators, while
// -5 is raised to "0" and not shown with a minus sign.
INSTANTIATE_TEST_SUITE_P(Table, Credits,
                         ::testing::Values(CreditsCase{1250, u"1,250"_s}, CreditsCase{-5, u"0"_s},
                                           CreditsCase{0, u"0"_s}, CreditsCase{1000000, u"1,000,000"_s}),
                         [](const auto &p) { return std::to_string(p.index); });

// A default ProfileUser has neither name nor email. The name falls back to "Osvara User", but the
// email line disappears here, unlike on the account page, which writes "No email".
TEST_F(ProfileViewTest, TheHeaderLeavesOutAMissingEmail)
{
    ASSERT_NE(load("import QtQuick\nimport Osvara.Profile\nimport Osvara.Profile.Controller\n"
                   "ProfileHeader { width: 360 }",
                   {{u"user"_s, QVariant::fromValue(ProfileUser{})}}, {380, 200}),
              nullptr);
    EXPECT_EQ(text(u"profileHeaderName"_s), u"Osvara User"_s);
    EXPECT_FALSE(shown(u"profileHeaderEmail"_s));
    EXPECT_EQ(text(u"avatarLetter"_s), u"O"_s);
}

TEST_F(ProfileViewTest, MenuRowAndCloseButtonRunTheirActions)
{
    // Both handlers count on the Column, their parent, which is also the loaded root, so the test
    // can read taps and closes back as plain properties.
    QQuickItem *root =
        load("import QtQuick\nimport Osvara.Profile\nColumn {\n"
             "  width: 360\n  property int taps: 0\n  property int closes: 0\n"
             "  MenuRow { objectName: \"row\"; width: 360; title: \"Devices\"; onClicked: parent.taps++ }\n"
             "  TopCloseButton { objectName: \"close\"; width: 360; onTapped: parent.closes++ }\n}",
             {}, {380, 200});
    ASSERT_NE(root, nullptr);
    // Only a title was given, so the label for assistive technology must come from it.
    EXPECT_EQ(find<QQuickItem>(u"row"_s)->property("semanticLabel").toString(), u"Devices"_s);
    press(u"row"_s);
    press(u"topCloseButtonTap"_s);
    EXPECT_EQ(root->property("taps").toInt(), 1);
    EXPECT_EQ(root->property("closes").toInt(), 1);
    EXPECT_EQ(find<QQuickItem>(u"topCloseButtonTap"_s)->property("semanticLabel").toString(), u"close"_s);
}

// Notes each address before answering, so a refused one is recorded as well. Setting answer to
// false imitates a system that has no program for the link.
struct RecordingOpener : UrlOpener {
    bool answer = true;
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return answer;
    }
};

// The toast queue and the opener are shared by the whole process, so this fixture sets them up and
// puts them back around each test.
class ContactSupportViewTest : public ProfileViewTest {
protected:
    void SetUp() override
    {
        ProfileViewTest::SetUp();
        // Drops toasts left by earlier tests, which would otherwise spoil the pending() counts.
        core::SnackbarQueue::instance().reset();
        core::SnackbarQueue::instance().attachOverlay(&overlay);
        ContactSupportLogic::provideOpener(opener);
    }
    void TearDown() override
    {
        ContactSupportLogic::provideOpener(nullptr);
        core::SnackbarQueue::instance().reset();
        // The queue outlives the fixture, so the overlay is detached while it still exists;
        // otherwise the queue could be left with a pointer to a destroyed member.
        core::SnackbarQueue::instance().detachOverlay(&overlay);
        ProfileViewTest::TearDown();
    }
    // A plain QObject is enough to attach. It draws nothing and takes no toast off the queue, so
    // pending() grows by one with each toast.
    QObject overlay;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

TEST_F(ContactSupportViewTest, TheRouteListsTheContactsAndOpensThem)
{
    QQuickItem *navigator = load("import QtQuick\nimport Osvara.Shared\nAppNavigator {}", {}, {480, 720});
    ASSERT_NE(navigator, nullptr);
    core::NavigatorKey key;
    key.attach(navigator);
    // No hooks are passed, as this route needs neither args nor a controller from outside.
    ASSERT_TRUE(core::QentNavigationService(key, std::make_shared<core::RouteGenerator>())
                    .to(core::routes::contactSupport)
                    .has_value());
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"contactSupportPage"_s) != nullptr; }));
    ASSERT_TRUE(test::waitFor([&] { return navigator->property("busy") == false; }));
    EXPECT_EQ(text(u"profilePageTitle"_s), u"Contact Support"_s);
    QQuickItem *email = find<QQuickItem>(u"contactEmail"_s);
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->property("title").toString(), u"Email support"_s);
    EXPECT_EQ(email->property("semanticLabel").toString(), u"Email support"_s);
    EXPECT_EQ(email->property("value").toString(), ContactLinks::shared().supportEmail.value);
    EXPECT_EQ(find<QQuickItem>(u"contactWebsite"_s)->property("title").toString(), u"Website"_s);
    EXPECT_EQ(find<QQuickItem>(u"contactX"_s)->property("title").toString(), u"X"_s);
    EXPECT_EQ(find<QQuickItem>(u"contactInstagram"_s)->property("title").toString(), u"Instagram"_s);
    EXPECT_EQ(find<QQuickItem>(u"contactX"_s)->property("value").toString(), ContactLinks::shared().x.value);
    // The row shows the address without its scheme, while the press further down opens the
    // complete url.
    EXPECT_FALSE(
        find<QQuickItem>(u"contactInstagram"_s)->property("value").toString().startsWith(u"https"_s));

    press(u"contactEmail"_s);
    // Stops the test when nothing was opened, because the next line reads element 0.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened[0].scheme(), u"mailto"_s);
    press(u"contactInstagram"_s);
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_EQ(opener->opened[1], ContactLinks::shared().instagram.url);
    // Both links were opened successfully, and a toast is due only when opening fails.
    EXPECT_EQ(core::SnackbarQueue::instance().pending(), 0u);
    EXPECT_TRUE(screenshot(screenshotPath(u"contact_support"_s)));
}

TEST_F(ContactSupportViewTest, WithoutAHandlerEachPressShowsTheToastOnce)
{
    opener->answer = false;
    ASSERT_NE(
        load("import QtQuick\nimport Osvara.Profile\nContactSupportPage { embedded: true }", {}, {420, 600}),
        nullptr);
    EXPECT_FALSE(shown(u"profilePageBar"_s));
    press(u"contactWebsite"_s);
    EXPECT_EQ(core::SnackbarQueue::instance().pending(), 1u);
    press(u"contactX"_s);
    // The second failure adds its own toast and is not merged with the first, although the cause
    // is the same.
    EXPECT_EQ(core::SnackbarQueue::instance().pending(), 2u);
    EXPECT_EQ(opener->opened.size(), 2);
}

using ProfileThemes = test::ThemedViewTest<ProfileViewTest>;

TEST_P(ProfileThemes, TheAccountPageWearsTheThemesPalette)
{
    // load() sets properties on the root alone, so the wrapper declares controller and args as
    // required and hands them on to the page inside it.
    QQuickItem *root =
        load("import QtQuick\nimport Osvara.Shared\nimport Osvara.Profile\nQentThemeModeWrapper {\n"
             "id: root\nrequired property var controller\nrequired property var args\n"
             "AccountPage { anchors.fill: parent; controller: root.controller; args: root.args;"
             " embedded: false } }",
             {{u"controller"_s, QVariant::fromValue(&controller)},
              {u"args"_s, QVariant::fromValue(countingArgs(ada()))}},
             {420, 640});
    // The texts and the picture mean something only once the theme is in force, so the test stops
    // here if it is not.
    ASSERT_TRUE(themed(root));
    EXPECT_EQ(text(u"accountName"_s), u"Ada Lovelace"_s);
    expectThemedTexts({u"Ada Lovelace"_s, u"ada@example.com"_s});
    saveThemed(u"account"_s);
}

INSTANTIATE_TEST_SUITE_P(Themes, ProfileThemes, test::themeCases(), test::themeCaseName);

} // namespace
