// The reconnect loop against a scripted gateway, on a clock the test moves: the access token is
// refreshed only when the gateway refused it, and at most once per outage. A return to the
// foreground joins a catch-up still running.
#include "fake_socket_gateway.h"
#include "feature/chat/runtime/chat_connection_lifecycle_coordinator.h"
#include "feature/chat/runtime/gateway_token_refusal.h"
#include "lifecycle_harness.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <vector>

using namespace osvara;
using namespace osvara::chat;
using osvara::chat::test::FakeSocketGateway;
using osvara::test::FakeScheduler;
using namespace Qt::StringLiterals;
using session::SocketConnectError;
using session::SocketConnectionState;

using osvara::chat::test::Reconnecting;

namespace {

struct OutageCase {
    const char *name;
    FakeSocketGateway::Mode mode;
    int status;          // for an HTTP answer to the upgrade
    const char *refusal; // the CONNECT_ERROR message
    bool closed;         // the port refuses the connection
    int refreshes;       // over a 6-second outage
};

class TokenRefreshDuringAnOutage : public ::testing::TestWithParam<OutageCase> {};

TEST_P(TokenRefreshDuringAnOutage, OnlyARefusedTokenIsRefreshedAndOnlyOnce)
{
    const OutageCase &c = GetParam();
    FakeSocketGateway gateway;
    gateway.mode = c.mode;
    gateway.status = c.status;
    gateway.connectError = QJsonObject{{u"message"_s, QString::fromUtf8(c.refusal)}};
    if (c.closed)
        gateway.close();
    Reconnecting chat(gateway.address());
    chat.start();
    chat.runFor(6000);
    EXPECT_FALSE(chat.state.isConnected());
    EXPECT_EQ(chat.refreshes, c.refreshes);
    // the first attempt and one every 2 seconds on the test's clock, at 0, 2, 4 and 6 s, and one
    // at once with a refreshed token
    EXPECT_EQ(gateway.upgrades, c.closed ? 0 : 4 + c.refreshes);
    // the token the gateway sees at each connect: the first until it was refused, then the one
    // refresh, kept; only a gateway that took the upgrade sees a connect
    const bool connects = c.mode != FakeSocketGateway::Mode::httpStatus && !c.closed;
    ASSERT_EQ(gateway.tokens.size(), connects ? gateway.upgrades : 0)
        << gateway.tokens.join(u',').toStdString();
    for (qsizetype i = 0; i < gateway.tokens.size(); ++i)
        EXPECT_EQ(gateway.tokens.at(i), i == 0 || c.refreshes == 0 ? u"first"_s : u"fresh-1"_s) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenRefreshDuringAnOutage,
    ::testing::Values(
        OutageCase{"Unavailable", FakeSocketGateway::Mode::httpStatus, 503, "", false, 0},
        OutageCase{"ConnectionRefused", FakeSocketGateway::Mode::accept, 0, "", true, 0},
        OutageCase{"UpgradeUnauthorized", FakeSocketGateway::Mode::httpStatus, 401, "", false, 1},
        OutageCase{"ExpiredToken", FakeSocketGateway::Mode::connectError, 0, "jwt expired", false, 1},
        OutageCase{"InvalidToken", FakeSocketGateway::Mode::connectError, 0, "Invalid token", false, 1},
        OutageCase{"OtherRefusal", FakeSocketGateway::Mode::connectError, 0, "Server is restarting", false,
                   0}),
    [](const ::testing::TestParamInfo<OutageCase> &p) { return std::string(p.param.name); });

TEST(TokenRefresh, EachOutageEarnsItsOwnRefresh)
{
    FakeSocketGateway gateway;
    gateway.mode = FakeSocketGateway::Mode::connectError;
    Reconnecting chat(gateway.address());
    chat.start();
    chat.runFor(4000);
    EXPECT_EQ(chat.refreshes, 1);
    gateway.mode = FakeSocketGateway::Mode::accept;
    chat.runFor(2000);
    ASSERT_TRUE(osvara::test::waitFor([&] { return chat.state.isConnected(); }, 10000));
    EXPECT_EQ(gateway.tokens.last(), u"fresh-1"_s);

    // a later outage with a refused token: one more refresh, not more
    gateway.mode = FakeSocketGateway::Mode::connectError;
    gateway.dropSockets();
    ASSERT_TRUE(osvara::test::waitFor([&] { return !chat.state.isConnected(); }, 10000));
    chat.runFor(6000);
    EXPECT_EQ(chat.refreshes, 2);
}

// The list load of each catch-up is held until the test lets it end.
TEST(CatchUp, AReturnToTheForegroundDuringACatchUpJoinsIt)
{
    FakeSocketGateway gateway;
    Reconnecting chat(gateway.address());
    std::vector<core::Promise<core::Done>> loads;
    chat.loadList = [&] {
        loads.emplace_back();
        return loads.back().future();
    };
    const auto settled = [&] {
        return osvara::test::waitFor([&] { return !chat.lifecycle->isCatchingUp(); }, 10000);
    };
    chat.start();
    ASSERT_TRUE(osvara::test::waitFor([&] { return loads.size() == 1; }, 10000));
    ASSERT_TRUE(chat.lifecycle->isCatchingUp());

    // two returns while the connect's catch-up waits on its list: none runs beside it or after it
    chat.lifecycle->handleAppResumed();
    chat.lifecycle->handleAppResumed();
    EXPECT_EQ(loads.size(), 1u);
    loads[0].resolve({});
    ASSERT_TRUE(settled());
    EXPECT_EQ(loads.size(), 1u);

    // a return with no catch-up running starts one at once
    chat.lifecycle->handleAppResumed();
    EXPECT_EQ(loads.size(), 2u);
    loads[1].resolve({});
    ASSERT_TRUE(settled());
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(gateway.tokens.size(), 1); // all on the first connection
    EXPECT_TRUE(chat.state.isConnected());
}

struct RefusalCase {
    const char *name;
    SocketConnectError::Kind kind;
    const char *data; // JSON
    bool refused;
};

class GatewayTokenRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(GatewayTokenRefusal, ReadsTheGatewaysAnswer)
{
    const RefusalCase &c = GetParam();
    SocketConnectError error;
    error.kind = c.kind;
    error.data = QJsonDocument::fromJson(QByteArray("[") + c.data + "]").array().at(0);
    EXPECT_EQ(isGatewayTokenRefusal(error), c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayTokenRefusal,
    ::testing::Values(
        RefusalCase{"Unauthorized", SocketConnectError::Kind::connectError,
                    R"({"message":"Unauthorized","data":{"code":"unauthorized"}})", true},
        RefusalCase{"CodeOnly", SocketConnectError::Kind::connectError,
                    R"({"message":"Connection refused","data":{"code":"TOKEN_EXPIRED"}})", true},
        RefusalCase{"TextPayload", SocketConnectError::Kind::connectError, R"("invalid_token")", true},
        RefusalCase{"Busy", SocketConnectError::Kind::connectError, R"({"message":"Too many connections"})",
                    false},
        RefusalCase{
            "Upgrade401", SocketConnectError::Kind::connectError,
            R"({"message":"websocket error","description":"QWebSocketPrivate::processHandshake: Unhandled http status code: 401 (Unauthorized)."})",
            true},
        RefusalCase{
            "Upgrade503", SocketConnectError::Kind::connectError,
            R"({"message":"websocket error","description":"QWebSocketPrivate::processHandshake: Unhandled http status code: 503 (Service Unavailable)."})",
            false},
        RefusalCase{"UpgradeRefused", SocketConnectError::Kind::connectError,
                    R"({"message":"websocket error","description":"Connection refused"})", false},
        RefusalCase{"TimedOut", SocketConnectError::Kind::timeout, R"(null)", false},
        RefusalCase{"Closed", SocketConnectError::Kind::disconnected, R"(null)", false}),
    [](const ::testing::TestParamInfo<RefusalCase> &p) { return std::string(p.param.name); });

} // namespace
