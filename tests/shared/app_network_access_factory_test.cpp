// The engine's guarded network: a picture named in styled text or an Image's remote source never
// reaches the server, and the refusal is logged once per host; the loader's own request passes.
#include "local_http_server.h"
#include "qml_test.h"
#include "shared/app_network_access_factory.h"
#include "shared/rounded_picture.h"
#include "wait.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>

using namespace osvara;
using namespace osvara::shared;
using namespace Qt::StringLiterals;

namespace {

// Adds a local server whose list of received requests shows which loads really left the engine.
class GuardedEngine : public test::QmlTest {
protected:
    test::LocalHttpServer server;
};

TEST_F(GuardedEngine, RefusesEveryLoadTheAppDidNotStart)
{
    ASSERT_TRUE(server.listening());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    // Both paths serve a valid picture, so a load that fails cannot be put down to missing or
    // broken data.
    server.answer(u"/beacon.png"_s, png, "image/png");
    server.answer(u"/logo.png"_s, png, "image/png");
    // The factory has to be in place before the QML is loaded, because the engine makes its
    // network manager when it first needs one and then keeps it.
    AppNetworkAccessFactory::install(engine());
    // The expected lines are announced before the load that writes them.
    expectLogLine(u"Refused a load the app did not start, from 127.0.0.1"_s);
    expectLogLine(u"The app does not load this address"_s); // the plain Image reports its failure
    const QString beacon = server.url(u"/beacon.png"_s).toString();
    // The ?image query gives the plain Image an address of its own, so its load is separate from
    // that of the styled text.
    const QByteArray qml = "import QtQuick\nimport Osvara.Shared\nItem {\n"
                           " property alias styledStatus: styled.text\n"
                           " Text { id: styled; objectName: 'styled'; textFormat: Text.StyledText;"
                           " text: '<img src=\"" +
                           beacon.toUtf8() +
                           "\">' }\n"
                           " Image { objectName: 'image'; source: '" +
                           beacon.toUtf8() +
                           "?image' }\n"
                           " RoundedPicture { objectName: 'picture'; width: 8; height: 8;"
                           " source: '" +
                           server.url(u"/logo.png"_s).toString().toUtf8() + "' }\n}";
    QQuickItem *root = load(qml, {}, {200, 100});
    ASSERT_NE(root, nullptr);
    auto *picture = find<RoundedPicture>(u"picture"_s);
    auto *plainImage = find<QQuickItem>(u"image"_s);
    ASSERT_TRUE(picture && plainImage);
    // Both outcomes arrive through the event loop. The plain Image is read through its property as
    // a QQuickItem, and status 3 is Image.Error in QML.
    ASSERT_TRUE(test::waitFor([&] {
        return picture->status() == RoundedPicture::Ready && plainImage->property("status").toInt() == 3;
    }));
    // The styled text asks for its picture while it lays out, before the picture settles.
    EXPECT_EQ(server.requests(), QStringList{u"/logo.png"_s});
}

TEST(AppNetworkAccessFactory, PassesOnlyMarkedRequests)
{
    test::LocalHttpServer server;
    server.answer(u"/a"_s, "hello", "text/plain");
    AppNetworkAccessFactory factory;
    // Created without a parent, so the pointer owns it. The replies are declared later and so
    // destroyed first, before the manager that is their parent could delete them a second time.
    std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
    QNetworkRequest unmarked(server.url(u"/a"_s));
    std::unique_ptr<QNetworkReply> refused(network->get(unmarked));
    QNetworkRequest marked(server.url(u"/a"_s));
    // The mark is carried by the request and has to be set before get() is called with it.
    AppNetworkAccessFactory::markAppStarted(marked);
    std::unique_ptr<QNetworkReply> passed(network->get(marked));
    ASSERT_TRUE(test::waitFor([&] { return refused->isFinished() && passed->isFinished(); }));
    // A refusal is still a reply that finishes, with an error the caller can handle in its usual
    // way.
    EXPECT_EQ(refused->error(), QNetworkReply::ContentAccessDenied);
    EXPECT_EQ(passed->error(), QNetworkReply::NoError);
    EXPECT_EQ(passed->readAll(), "hello");
    // Two calls of get() but one entry: the unmarked request never reached the server.
    EXPECT_EQ(server.requests(), QStringList{u"/a"_s});
}

} // namespace
