// The packet codecs, driven by literal wire frames.
#include "core/json/json_text.h"
#include "core/json/ordered_json_object.h"
#include "core/socketio/engine_io_packet.h"
#include "core/socketio/socket_io_packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::socketio;

namespace {

// Turns a table's expected text into a value to compare with. The optional is dereferenced
// unchecked, so every text passed in must parse: parseJsonValue gives an empty optional for
// malformed text.
QJsonValue json(const char *text)
{
    return *osvara::core::parseJsonValue(QByteArray(text));
}

// One frame and what decoding it must give. The defaults describe the plainest packet, a connect
// on the root namespace with no ack id, attachments or payload, so a row spells out only what
// differs.
struct DecodeCase {
    const char *name;
    const char *frame;
    // When false, the frame must be refused and the fields below are not looked at.
    bool ok;
    SocketIoPacketType type = SocketIoPacketType::connect;
    const char *nsp = "/";
    std::optional<qint64> id = std::nullopt;
    int attachments = 0;
    const char *data = nullptr; // JSON text, nullptr for no payload
};

class SocketIoDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// The presence check has to be an ASSERT: with a mere EXPECT, a wrongly refused frame would go on
// to dereference a packet that is not there. On such a failure the decoder's own error text is
// printed beside the frame.
TEST_P(SocketIoDecodeTest, decodesOrRefuses)
{
    const DecodeCase &c = GetParam();
    const auto packet = decodeSocketIoPacket(QByteArray(c.frame));
    ASSERT_EQ(packet.hasValue(), c.ok) << c.frame << (packet ? "" : qPrintable(packet.error()));
    if (!c.ok)
        return;
    EXPECT_EQ(packet->type, c.type);
    EXPECT_EQ(packet->nsp, QString::fromLatin1(c.nsp));
    EXPECT_EQ(packet->id, c.id);
    EXPECT_EQ(packet->attachments, c.attachments);
    // Payloads are compared as parsed values, so spacing and key order in a row do not matter. A
    // row without data demands an undefined value, which is not the same as a JSON null.
    if (c.data)
        EXPECT_EQ(packet->data, json(c.data));
    else
        EXPECT_TRUE(packet->data.isUndefined());
}

using T = SocketIoPacketType;
// Fields come in a fixed order. In 52-/nsp,9["b",1,2] the 5 is the type, 2- the attachment count,
// /nsp the namespace ended by a comma, 9 the ack id, and the rest the payload. That row has no
// placeholders, so the count is not matched against the payload. An event needs a list starting
// with a name that is text and not reserved; an ack needs an id and a list, which may be empty. A
// 16-digit id is refused, although it would fit in a qint64.
const DecodeCase decodeCases[] = {
    {"connect", "0", true, T::connect},
    {"connectAccepted", R"(0{"sid":"abc"})", true, T::connect, "/", std::nullopt, 0, R"({"sid":"abc"})"},
    {"connectNamespace", R"(0/admin,{"sid":"x"})", true, T::connect, "/admin", std::nullopt, 0,
     R"({"sid":"x"})"},
    {"connectNamespaceNoComma", "0/admin", true, T::connect, "/admin"},
    {"connectWithList", R"(0["a"])", false},
    {"disconnect", "1", true, T::disconnect},
    {"disconnectNamespace", "1/admin,", true, T::disconnect, "/admin"},
    {"disconnectWithPayload", R"(1{"a":1})", false},
    {"event", R"(2["hey","Jude"])", true, T::event, "/", std::nullopt, 0, R"(["hey","Jude"])"},
    {"eventAskingForAck", R"(212["foo",{"a":1}])", true, T::event, "/", 12, 0, R"(["foo",{"a":1}])"},
    {"eventNamespaceAck", R"(2/chat,7["m"])", true, T::event, "/chat", 7, 0, R"(["m"])"},
    {"eventUnicode", R"(2["é",{"t":"日本"}])", true, T::event, "/", std::nullopt, 0, R"(["é",{"t":"日本"}])"},
    {"eventEmptyList", "2[]", false},
    {"eventNotList", R"(2{"a":1})", false},
    {"eventNameNotText", "2[1,2]", false},
    {"eventReservedName", R"(2["connect"])", false},
    {"eventNoPayload", "2", false},
    {"eventBrokenJson", R"(2["a",)", false},
    {"eventTrailingGarbage", R"(2["a"]x)", false},
    {"eventTwoValues", R"(2["a"],["b"])", false},
    {"ack", R"(312[{"ok":true}])", true, T::ack, "/", 12, 0, R"([{"ok":true}])"},
    {"ackEmptyList", "30[]", true, T::ack, "/", 0, 0, "[]"},
    {"ackWithoutId", R"(3[{"ok":true}])", false},
    {"ackNotList", R"(312{"ok":true})", false},
    {"ackIdTooLong", "31234567890123456[]", false},
    {"connectError", R"(4{"message":"Unauthorized","data":{"code":"x"}})", true, T::connectError, "/",
     std::nullopt, 0, R"({"message":"Unauthorized","data":{"code":"x"}})"},
    {"connectErrorText", R"(4"Invalid namespace")", true, T::connectError, "/", std::nullopt, 0,
     R"("Invalid namespace")"},
    {"connectErrorNothing", "4", false},
    {"binaryEvent", R"(51-["baz",{"_placeholder":true,"num":0}])", true, T::binaryEvent, "/", std::nullopt, 1,
     R"(["baz",{"_placeholder":true,"num":0}])"},
    {"binaryEventNamespaceAck", R"(52-/nsp,9["b",1,2])", true, T::binaryEvent, "/nsp", 9, 2, R"(["b",1,2])"},
    {"binaryAck", R"(61-15[{"_placeholder":true,"num":0}])", true, T::binaryAck, "/", 15, 1,
     R"([{"_placeholder":true,"num":0}])"},
    {"binaryWithoutCount", R"(5["baz"])", false},
    {"binaryCountWithoutDash", R"(51["baz"])", false},
    {"binaryTooManyAttachments", R"(599999-["baz"])", false},
    {"unknownType", "7", false},
    {"notADigit", "x", false},
    {"empty", "", false},
};

// Rows are named after their first field. GoogleTest takes only letters, digits and underscores
// there and wants each name once per suite, so a new row needs a fresh name of that form.
INSTANTIATE_TEST_SUITE_P(Frames, SocketIoDecodeTest, ::testing::ValuesIn(decodeCases),
                         [](const auto &p) { return std::string(p.param.name); });

// The encoder's arguments and the exact frame they must give. The payload is JSON text that is
// already serialised, with empty text for a packet that has none.
struct EncodeCase {
    const char *name;
    SocketIoPacketType type;
    const char *nsp;
    std::optional<qint64> id;
    const char *payload;
    int attachments;
    const char *frame;
};

class SocketIoEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// The comparison is byte for byte, so unlike the decode test it also fixes spacing and key order.
TEST_P(SocketIoEncodeTest, encodes)
{
    const EncodeCase &c = GetParam();
    EXPECT_EQ(
        encodeSocketIoPacket(c.type, QString::fromLatin1(c.nsp), c.id, QByteArray(c.payload), c.attachments),
        QByteArray(c.frame));
}

// The root namespace is left out of the frame, while another one is written with a closing comma:
// /admin with {"a":1} gives 0/admin,{"a":1}. An attachment count follows the type digit with a
// dash, so one attachment turns 5["baz"] into 51-["baz"].
const EncodeCase encodeCases[] = {
    {"connect", T::connect, "/", std::nullopt, "", 0, "0"},
    {"connectAuth", T::connect, "/", std::nullopt, R"({"token":"123"})", 0, R"(0{"token":"123"})"},
    {"connectNamespace", T::connect, "/admin", std::nullopt, R"({"a":1})", 0, R"(0/admin,{"a":1})"},
    {"disconnect", T::disconnect, "/", std::nullopt, "", 0, "1"},
    {"event", T::event, "/", std::nullopt, R"(["hey","Jude"])", 0, R"(2["hey","Jude"])"},
    {"eventAck", T::event, "/", 12, R"(["foo",{"a":1}])", 0, R"(212["foo",{"a":1}])"},
    {"ack", T::ack, "/", 12, R"([{"ok":true}])", 0, R"(312[{"ok":true}])"},
    {"binary", T::binaryEvent, "/", std::nullopt, R"(["baz"])", 1, R"(51-["baz"])"},
};

INSTANTIATE_TEST_SUITE_P(Frames, SocketIoEncodeTest, ::testing::ValuesIn(encodeCases),
                         [](const auto &p) { return std::string(p.param.name); });

// Takes the frames expected of the encoder, decodes them and encodes the result again, so the two
// directions cannot drift apart for the types covered.
TEST(SocketIoCodec, encodedPacketsDecodeToTheSame)
{
    for (const EncodeCase &c : encodeCases) {
        // The encode call below passes no attachment count, so the 1- in this row's frame would
        // have nothing to come from.
        if (c.type == T::binaryEvent)
            continue;
        const auto packet = decodeSocketIoPacket(QByteArray(c.frame));
        ASSERT_TRUE(packet) << c.frame;
        // For the bare frames 0 and 1 the decoded data is undefined, which jsonText writes as no
        // bytes at all. Were it a JSON null, the frame would come back as 0null.
        EXPECT_EQ(
            encodeSocketIoPacket(packet->type, packet->nsp, packet->id, osvara::core::jsonText(packet->data)),
            QByteArray(c.frame));
    }
}

// One transport frame and its expected split into type and data. Refused rows leave the last two
// fields at their defaults, which are then not compared.
struct EngineCase {
    const char *name;
    const char *frame;
    bool ok;
    EngineIoPacketType type = EngineIoPacketType::noop;
    const char *data = "";
};

class EngineIoDecodeTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineIoDecodeTest, decodesOrRefuses)
{
    const EngineCase &c = GetParam();
    const auto packet = decodeEngineIoFrame(QByteArray(c.frame));
    ASSERT_EQ(packet.hasValue(), c.ok);
    if (c.ok) {
        EXPECT_EQ(*packet, (EngineIoPacket{c.type, QByteArray(c.data)}));
    }
}

// Only the first character is taken off and the rest is handed on untouched: 42["a"] is a message
// carrying 2["a"], itself a frame for decodeSocketIoPacket. Data may also follow a ping, as in
// 2probe. The digits 0 to 6 are types; 7, a letter or an empty frame is refused.
const EngineCase engineCases[] = {
    {"open", R"(0{"sid":"s"})", true, EngineIoPacketType::open, R"({"sid":"s"})"},
    {"close", "1", true, EngineIoPacketType::close},
    {"ping", "2", true, EngineIoPacketType::ping},
    {"pong", "3", true, EngineIoPacketType::pong},
    {"message", R"(42["a"])", true, EngineIoPacketType::message, R"(2["a"])"},
    {"upgrade", "5", true, EngineIoPacketType::upgrade},
    {"noop", "6", true, EngineIoPacketType::noop},
    {"probePing", "2probe", true, EngineIoPacketType::ping, "probe"},
    {"unknownType", "7", false},
    {"letter", "b", false},
    {"empty", "", false},
};

INSTANTIATE_TEST_SUITE_P(Frames, EngineIoDecodeTest, ::testing::ValuesIn(engineCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(EngineIoCodec, encodesTypeDigitAndData)
{
    // With the data argument left out, the frame is the type digit alone.
    EXPECT_EQ(encodeEngineIoPacket(EngineIoPacketType::pong), QByteArray("3"));
    EXPECT_EQ(encodeEngineIoPacket(EngineIoPacketType::message, "2[\"a\"]"), QByteArray("42[\"a\"]"));
}

TEST(EngineIoCodec, readsTheOpenPacket)
{
    const auto handshake = decodeEngineIoHandshake(
        R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_TRUE(handshake);
    // The values stand in the order sid, ping interval, ping timeout, payload limit. The upgrades
    // list in the text has no counterpart in the struct.
    EXPECT_EQ(*handshake, (EngineIoHandshake{u"lv_VI97HAXpY6yYWAAAC"_s, 25000, 20000, 1000000}));
}

TEST(EngineIoCodec, refusesUnusableOpenPackets)
{
    // In order: no text, a list, no JSON, no sid, an interval given as text, a zero interval, a
    // negative timeout, and an interval too large for an int. The last must be caught before
    // conversion, since casting such a double to int is undefined in C++.
    const char *bad[] = {
        "",
        "[]",
        "not json",
        R"({"pingInterval":1,"pingTimeout":1})",
        R"({"sid":"s","pingInterval":"1","pingTimeout":1})",
        R"({"sid":"s","pingInterval":0,"pingTimeout":1})",
        R"({"sid":"s","pingInterval":1,"pingTimeout":-5})",
        R"({"sid":"s","pingInterval":1e300,"pingTimeout":1})",
    };
    for (const char *text : bad)
        EXPECT_FALSE(decodeEngineIoHandshake(QByteArray(text))) << text;
}

// Two separate floors apply. The stored figures are rounded and held to at least 1, so 0.4 becomes
// 1, not 0. The deadline then counts each figure as at least 1000 ms: 200 and 150 give 2000, while
// 25001 and 1999 simply add up to 27000.
TEST(EngineIoCodec, heartbeatFiguresAreRoundedAndTheDeadlineHeldToASecondEach)
{
    const struct {
        const char *packet;
        int interval;
        int timeout;
        int deadline;
    } cases[] = {
        {R"({"sid":"s","pingInterval":0.4,"pingTimeout":0.4})", 1, 1, 2000},
        {R"({"sid":"s","pingInterval":200,"pingTimeout":150})", 200, 150, 2000},
        {R"({"sid":"s","pingInterval":25000.6,"pingTimeout":1999.4})", 25001, 1999, 27000},
        {R"({"sid":"s","pingInterval":25000,"pingTimeout":20000})", 25000, 20000, 45000},
    };
    for (const auto &c : cases) {
        const auto handshake = decodeEngineIoHandshake(QByteArray(c.packet));
        ASSERT_TRUE(handshake) << c.packet;
        EXPECT_EQ(handshake->pingInterval, c.interval) << c.packet;
        EXPECT_EQ(handshake->pingTimeout, c.timeout) << c.packet;
        EXPECT_EQ(heartbeatDeadlineMs(*handshake), c.deadline) << c.packet;
    }
}

// A missing limit is filled in, whereas a missing sid makes the whole packet unusable.
TEST(EngineIoCodec, maxPayloadDefaultsWhenAbsent)
{
    const auto handshake = decodeEngineIoHandshake(R"({"sid":"s","pingInterval":300,"pingTimeout":200})");
    ASSERT_TRUE(handshake);
    EXPECT_EQ(handshake->maxPayload, 1000000);
}

// An oversized limit is lowered to the ceiling and the handshake still accepted, unlike an
// oversized ping interval, which is refused.
TEST(EngineIoCodec, maxPayloadIsHeldToTheCeiling)
{
    const auto huge =
        decodeEngineIoHandshake(R"({"sid":"s","pingInterval":300,"pingTimeout":200,"maxPayload":1e12})");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->maxPayload, kMaxPayloadCeiling);
    // One below the ceiling must come back unchanged. The text is built from the constant, so the
    // case follows if the ceiling is moved.
    const auto atCeiling =
        decodeEngineIoHandshake(R"({"sid":"s","pingInterval":300,"pingTimeout":200,"maxPayload":)" +
                                QByteArray::number(kMaxPayloadCeiling - 1) + '}');
    ASSERT_TRUE(atCeiling);
    EXPECT_EQ(atCeiling->maxPayload, kMaxPayloadCeiling - 1);
}

TEST(JsonText, writesAnyValueAndKeepsKeyOrder)
{
    EXPECT_EQ(osvara::core::jsonText(QJsonValue(u"a\"b"_s)), QByteArray(R"("a\"b")"));
    EXPECT_EQ(osvara::core::jsonText(QJsonValue(42)), QByteArray("42"));
    EXPECT_EQ(osvara::core::jsonText(QJsonValue(true)), QByteArray("true"));
    EXPECT_EQ(osvara::core::jsonText(QJsonValue()), QByteArray("null"));
    // Undefined writes nothing where null writes a word; the round trip of packets without payload
    // relies on this.
    EXPECT_EQ(osvara::core::jsonText(QJsonValue(QJsonValue::Undefined)), QByteArray());
    // Keys stay in the order they were added, where a QJsonObject would sort them. addJson puts
    // its text in as it stands, so {} arrives as an object and not as a quoted string.
    EXPECT_EQ(
        osvara::core::OrderedJsonObject().add(u"z"_s, 1).add(u"a"_s, u"x"_s).addJson(u"m"_s, "{}").toJson(),
        QByteArray(R"({"z":1,"a":"x","m":{}})"));
    EXPECT_EQ(osvara::core::parseJsonValue("  7 "), std::optional<QJsonValue>(QJsonValue(7)));
    // Putting brackets around this text or the empty one would make a valid list, of two items or
    // none. Neither is a single value, so both must be refused.
    EXPECT_FALSE(osvara::core::parseJsonValue("1,2"));
    EXPECT_FALSE(osvara::core::parseJsonValue(""));
    EXPECT_FALSE(osvara::core::parseJsonValue("]["));
}

} // namespace
