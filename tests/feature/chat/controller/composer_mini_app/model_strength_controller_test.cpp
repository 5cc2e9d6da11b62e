// The model strength: the stored value shown at once, the options read from the server, a change
// sent once and restored when it is refused.
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "wait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::chat;

namespace {

// The status goes into the body as "statusCode", because the response is built from a single map.
RestResult reply(int status, const QByteArray &json)
{
    QJsonObject body = QJsonDocument::fromJson(json).object();
    body.insert(u"statusCode"_s, status);
    return std::optional<core::ServerResponse>(core::ServerResponse::fromJson(body).value());
}

// Runs the controller on callbacks that record into the fixture's fields. The controller is
// declared last and so is destroyed first, before the fields its callbacks use.
class ModelStrength : public testing::Test {
protected:
    // Plays the store: read by readStored and overwritten by each store call, while writes keeps
    // the full history.
    std::optional<QString> stored;
    QStringList writes;
    QStringList sent;
    QStringList errors;
    int fetches = 0;
    QString user = u"user-1"_s;
    // Each promise answers one request; assign a new one before the next load or change.
    core::Promise<RestResult> options;
    core::Promise<RestResult> update;
    std::unique_ptr<ModelStrengthController> controller;

    void SetUp() override
    {
        // The callbacks read the fields when called, so a test can replace a promise or switch the
        // user after the controller exists.
        ModelStrengthController::Services s;
        s.fetchOptions = [this] {
            ++fetches;
            return options.future();
        };
        s.update = [this](const QString &strength) {
            sent << strength;
            return update.future();
        };
        s.readStored = [this] { return stored; };
        s.store = [this](const QString &v) {
            writes << v;
            stored = v;
        };
        s.showError = [this](const QString &m) { errors << m; };
        s.userId = [this] { return user; };
        controller = std::make_unique<ModelStrengthController>(s);
    }
    // The load starts first and is answered afterwards, then awaited, so the state is settled on
    // return.
    void load(const QByteArray &json, int status = 200)
    {
        auto done = controller->loadNow();
        options.resolve(reply(status, json));
        osvara::test::await(done);
    }
};

TEST_F(ModelStrength, StoredValueShowsBeforeTheFetchReturns)
{
    // Blanks and upper case in the stored value are cleaned away before it is shown.
    stored = u" HIGH "_s;
    controller->load();
    EXPECT_EQ(controller->state().selected, u"high"_s);
    EXPECT_EQ(controller->state().selectedLabel(), u"Osvara High"_s);
    EXPECT_TRUE(controller->state().isLoading);
    // A second load while the first is open must not fetch again.
    controller->load();
    EXPECT_EQ(fetches, 1);
}

struct OptionsCase {
    const char *name;
    QByteArray payload;
    QStringList available;
    QString selected;
};

class StrengthOptions : public ModelStrength, public testing::WithParamInterface<OptionsCase> {};

TEST_P(StrengthOptions, ResolveAvailableAndSelected)
{
    load(GetParam().payload);
    EXPECT_EQ(controller->state().availableStrengths, GetParam().available);
    EXPECT_EQ(controller->state().options(), GetParam().available);
    EXPECT_EQ(controller->state().selected, GetParam().selected);
    EXPECT_TRUE(controller->state().isLoaded);
    // The resolved choice is stored, even where it is a fallback and not what the server named.
    EXPECT_EQ(writes.last(), GetParam().selected);
}

// Also fixes the order of the options: the results follow basic, medium, high, whatever the order
// in the JSON.
const QStringList all{u"basic"_s, u"medium"_s, u"high"_s};

// An option is available when its key is present, even with null as its value. When the options
// are missing, no map or without a known key, all three are offered. A selection that is unknown,
// no text or not on offer falls back to "basic", as with "medium" when only basic and high are
// available. Options and selection may also sit at the top, without "data".
INSTANTIATE_TEST_SUITE_P(
    Cases, StrengthOptions,
    testing::Values(
        OptionsCase{"highAndBasic",
                    R"({"data":{"options":{"high":1,"basic":null},"selected":"high"}})",
                    {u"basic"_s, u"high"_s},
                    u"high"_s},
        OptionsCase{"notAMap", R"({"data":{"options":["basic"],"selected":"medium"}})", all, u"medium"_s},
        OptionsCase{"noKnownKey", R"({"options":{"turbo":true},"selected":"high"})", all, u"high"_s},
        OptionsCase{"selectedNotAvailable",
                    R"({"data":{"options":{"high":{},"basic":{}},"selected":"medium"}})",
                    {u"basic"_s, u"high"_s},
                    u"basic"_s},
        OptionsCase{"unknownSelected",
                    R"({"data":{"options":{"medium":1,"basic":1},"selected":"ultra"}})",
                    {u"basic"_s, u"medium"_s},
                    u"basic"_s},
        OptionsCase{"selectedNotText", R"({"data":{"selected":5}})", all, u"basic"_s}),
    [](const auto &c) { return std::string(c.param.name); });

TEST_F(ModelStrength, FailedFetchIsSilentAndTriesAgain)
{
    stored = u"medium"_s;
    load(R"({"message":"down"})", 503);
    EXPECT_EQ(controller->state().selected, u"medium"_s);
    EXPECT_FALSE(controller->state().isLoading);
    // Staying unloaded is what lets the next load fetch again; the stored value remains on show
    // meanwhile.
    EXPECT_FALSE(controller->state().isLoaded);
    EXPECT_TRUE(errors.isEmpty());
    options = {};
    load(R"({"data":{"selected":"high"}})");
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(controller->state().selected, u"high"_s);
}

// Nothing is stored or loaded, so the selection is the default "basic", and the comparison ignores
// case.
TEST_F(ModelStrength, SameChoiceSendsNothing)
{
    controller->updateSelection(u"BASIC"_s);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ModelStrength, RefusedChangeRestoresThePreviousOne)
{
    load(R"({"data":{"selected":"medium"}})");
    auto done = controller->updateSelectionNow(u"high"_s);
    // The choice shows before the server has answered; the previous one is kept for the way back.
    EXPECT_EQ(controller->state().selected, u"high"_s);
    EXPECT_TRUE(controller->state().isUpdating);
    controller->updateSelection(u"basic"_s); // a second change while one is sent
    EXPECT_EQ(sent, QStringList{u"high"_s});
    update.resolve(reply(403, R"({"message":"Upgrade to use Osvara High"})"));
    osvara::test::await(done);
    // The text shown comes from the reply's own message.
    EXPECT_EQ(errors, QStringList{u"Upgrade to use Osvara High"_s});
    EXPECT_EQ(controller->state().selected, u"medium"_s);
    EXPECT_FALSE(controller->state().isUpdating);
    // The store has to go back too, or the refused strength would return at the next start.
    EXPECT_EQ(stored, u"medium"_s);
}

TEST_F(ModelStrength, ThrownChangeAndReplyWithoutStrength)
{
    auto done = controller->updateSelectionNow(u"medium"_s);
    // An exception without a message falls back to the general text.
    update.resolve(core::unexpected(core::QentAppException{}));
    osvara::test::await(done);
    EXPECT_EQ(errors, QStringList{u"Please Try Again"_s});
    EXPECT_EQ(controller->state().selected, u"basic"_s);
    update = {};
    done = controller->updateSelectionNow(u"high"_s);
    // A 200 that names no strength does not confirm the change, so the earlier choice comes back
    // as after a refusal.
    update.resolve(reply(200, R"({"data":{}})"));
    osvara::test::await(done);
    EXPECT_EQ(controller->state().selected, u"basic"_s);
    EXPECT_FALSE(controller->state().isUpdating);
}

} // namespace

namespace {

// A reply that lands after logout, or under another user, leaves the state and the store alone.
TEST_F(ModelStrength, AReplyAfterLogoutOrUnderAnotherUserChangesNothing)
{
    auto fetch = controller->loadNow();
    // Ends the loading state at once, while the request is still open; its reply must then find
    // itself outdated.
    controller->invalidateUserScope();
    EXPECT_FALSE(controller->state().isLoading);
    // Carries "high" so that applying it would show against the default "basic".
    options.resolve(reply(200, R"({"data":{"options":{"high":{}},"selected":"high"}})"));
    osvara::test::await(fetch);
    EXPECT_EQ(controller->state().selected, u"basic"_s);
    EXPECT_FALSE(controller->state().isLoaded);
    EXPECT_TRUE(writes.isEmpty());

    // a change sent by the first user answered once the second one is signed in
    options = core::Promise<RestResult>();
    auto load = controller->loadNow();
    options.resolve(reply(200, R"({"data":{"options":{"basic":{},"medium":{}},"selected":"basic"}})"));
    osvara::test::await(load);
    ASSERT_TRUE(controller->state().isLoaded);
    auto change = controller->updateSelectionNow(u"medium"_s);
    // The change is stored when it is sent: "basic" came from the load, "medium" from the choice,
    // and no reply has arrived yet.
    EXPECT_EQ(writes, (QStringList{u"basic"_s, u"medium"_s}));
    user = u"user-2"_s;
    // Names "high" on purpose: had the reply been applied, both the selection and the writes would
    // differ from "medium".
    update.resolve(reply(200, R"({"data":{"modelStrength":"high"}})"));
    osvara::test::await(change);
    EXPECT_EQ(writes, (QStringList{u"basic"_s, u"medium"_s})); // nothing stored for the second user
    EXPECT_EQ(controller->state().selected, u"medium"_s);
}

} // namespace
