// The gateway client's pure parts: address, handshake, error-report data, state names.
#include "core/socketio/client_socket_service.h"
#include "gateway_test_support.h"

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::session;

namespace {

// Checks the gateway client without any server: the address, handshake, error-report and
// state-name functions are compared with fixed values, then a ClientSocketService is driven
// through calls that cannot reach a connection. The service tests attach a recorder to
// connectionStateChanged before they call connect or disconnect, so states announced inside the
// call are caught too. They compare the whole list, which pins the order and the number of
// announcements as well as the final state.
struct AddressCase {
    const char *name;
    const char *address;
    const char *normalized;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, normalizes)
{
    EXPECT_EQ(ClientSocketService::normalizeAddress(QString::fromLatin1(GetParam().address)),
              QString::fromLatin1(GetParam().normalized));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(
        AddressCase{"wssLosesPathAndSlash", "wss://api.example.com/gateway/", "https://api.example.com"},
        AddressCase{"wsLosesPath", "ws://10.0.0.2:3000/x", "http://10.0.0.2:3000"},
        AddressCase{"httpsKeepsPath", "https://api.example.com/v1/", "https://api.example.com/v1"},
        AddressCase{"httpsRootSlash", "https://api.example.com/", "https://api.example.com"},
        AddressCase{"httpUnchanged", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        AddressCase{"onlyOneSlashRemoved", "https://api.example.com/v1//", "https://api.example.com/v1/"}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(GatewayHandshake, keysInOrderEmptyValuesLeftOut)
{
    // The comparison is on bytes, so key order counts. Both inputs are trimmed first: "  tok  " is
    // sent as "tok".
    EXPECT_EQ(
        ClientSocketService::authenticationJson(u"  tok  "_s, u" dev-1 "_s),
        QByteArray(R"({"token":"tok","clientId":"mobile-app","deviceId":"dev-1","channels":["generic"]})"));
    // Three spaces trim to nothing, so deviceId is left out just like the empty token, rather than
    // sent as an empty string.
    EXPECT_EQ(ClientSocketService::authenticationJson(u""_s, u"   "_s),
              QByteArray(R"({"clientId":"mobile-app","channels":["generic"]})"));
}

TEST(SocketRequestException, timeoutReportData)
{
    const SocketRequestException e{
        u"timeline.sync"_s, u"mobile-req-1"_s, u"m"_s, u"timeout"_s, std::chrono::milliseconds(8000),
        std::nullopt};
    // Without an error code there are exactly four tags, and the method gains a "socket." prefix
    // only in the operation tag.
    EXPECT_EQ(e.sentryTags(), (QList<QPair<QString, QString>>{{u"handled"_s, u"true"_s},
                                                              {u"operation"_s, u"socket.timeline.sync"_s},
                                                              {u"socket.method"_s, u"timeline.sync"_s},
                                                              {u"error.category"_s, u"timeout"_s}}));
    EXPECT_EQ(e.sentryExtraInOrder(), (QList<QPair<QString, QVariant>>{{u"method"_s, u"timeline.sync"_s},
                                                                       {u"requestId"_s, u"mobile-req-1"_s},
                                                                       {u"category"_s, u"timeout"_s},
                                                                       {u"timeoutMs"_s, qlonglong(8000)}}));
    // Sentry replaces {{ default }} with its own grouping, so the other entries refine that
    // grouping instead of replacing it.
    EXPECT_EQ(e.sentryFingerprint(),
              (QStringList{u"{{ default }}"_s, u"socket"_s, u"timeline.sync"_s, u"timeout"_s}));
}

TEST(SocketRequestException, serverErrorReportDataCarriesANonBlankCode)
{
    SocketRequestException e{u"m.x"_s, u"id"_s, u"Nope"_s, u"server_error"_s, std::nullopt, u"42"_s};
    EXPECT_EQ(e.sentryTags().last(), (QPair<QString, QString>{u"socket.error_code"_s, u"42"_s}));
    EXPECT_EQ(e.sentryExtra().value(u"code"_s).toString(), u"42"_s);
    EXPECT_FALSE(e.sentryExtra().contains(u"timeoutMs"_s));
    EXPECT_EQ(e.sentryFingerprint().last(), u"42"_s);

    // A code of blanks counts as no code: the tag, the extra and the fingerprint entry all go,
    // leaving four tags and four fingerprint entries.
    e.code = u"  "_s;
    EXPECT_EQ(e.sentryTags().size(), 4);
    EXPECT_FALSE(e.sentryExtra().contains(u"code"_s));
    EXPECT_EQ(e.sentryFingerprint().size(), 4);
}

TEST(SocketConnectionState, textForm)
{
    EXPECT_EQ(toString(SocketConnectionState::connecting), u"SocketConnectionState.connecting"_s);
    EXPECT_EQ(toString(SocketConnectionState::connected), u"SocketConnectionState.connected"_s);
    EXPECT_EQ(toString(SocketConnectionState::reconnecting), u"SocketConnectionState.reconnecting"_s);
    EXPECT_EQ(toString(SocketConnectionState::disconnected), u"SocketConnectionState.disconnected"_s);
    EXPECT_EQ(toString(SocketConnectionState::error), u"SocketConnectionState.error"_s);
}

TEST(ClientSocketService, requestWithoutConnectionIsAStateError)
{
    ClientSocketService service;
    EXPECT_EQ(service.connectionState(), SocketConnectionState::disconnected);
    const auto result = service.request(u"any"_s);
    // The error is ready when request returns, so no event loop has to run here.
    ASSERT_TRUE(result.isFinished());
    ASSERT_FALSE(result.result().hasValue());
    EXPECT_TRUE(result.result().error().isStateError());
    EXPECT_EQ(result.result().error().message, u"Socket is not connected"_s);
}

TEST(ClientSocketService, unusableAddressFailsTheConnect)
{
    for (const QString &address : {QString(), u"not an address"_s}) {
        ClientSocketService service;
        QList<SocketConnectionState> states;
        // Declared after the list, so it is destroyed first and cuts the connection before the
        // list that the lambda writes to goes away.
        QObject context;
        QObject::connect(&service, &ClientSocketService::connectionStateChanged, &context,
                         [&](SocketConnectionState s) { states.append(s); });
        const auto result = service.connect(u"d"_s, u"t"_s, address);
        ASSERT_TRUE(test::settles(result));
        EXPECT_FALSE(result.result().hasValue());
        // A failed connect passes through error but comes to rest in disconnected, so listeners
        // must not take error for the last state.
        EXPECT_EQ(states, (QList<SocketConnectionState>{SocketConnectionState::connecting,
                                                        SocketConnectionState::error,
                                                        SocketConnectionState::disconnected}));
    }
}

TEST(ClientSocketService, disconnectAnnouncesEvenWhenAlreadyDisconnected)
{
    ClientSocketService service;
    QList<SocketConnectionState> states;
    QObject context;
    QObject::connect(&service, &ClientSocketService::connectionStateChanged, &context,
                     [&](SocketConnectionState s) { states.append(s); });
    // Both the finished future and the single announcement are there on return, with no waiting.
    EXPECT_TRUE(service.disconnect().isFinished());
    EXPECT_EQ(states, QList<SocketConnectionState>{SocketConnectionState::disconnected});
}

} // namespace
