// The session of an interactive request: which request is active, what makes a session fail,
// the answers at "/values", the upload tokens and items, and the answered rule.
#include "feature/chat/controller/interactive_input/interactive_answers.h"
#include "feature/chat/controller/interactive_input/interactive_session_registry.h"
#include "interactive_requests.h"

#include <QSignalSpy>
#include <functional>

namespace osvara::chat::test {
namespace {

using Session = InteractiveSurfaceSession;

// The scan has to look past two kinds of row. The last row carries no request and the one before
// it is submitted, so the answer comes from m1, the oldest row. Appending another pending request
// then moves the result to the new row, so position in the list decides between pending requests.
TEST(ActiveInteractiveRequest, TheNewestPendingRequestIsActiveAndAnsweredOnesArePassedOver)
{
    QList<ChatMessage> rows{askRow(u"m1"_qs, request(u"old"_qs, threeFields())),
                            askRow(u"m2"_qs, request(u"new"_qs, threeFields(), {}, u"submitted"_qs)),
                            ChatMessage{}};
    auto active = activeInteractiveRequest(rows);
    // The check is an ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(active);
    EXPECT_EQ(active->requestId, u"old"_qs);

    rows.append(askRow(u"m3"_qs, request(u"newest"_qs, threeFields())));
    EXPECT_EQ(activeInteractiveRequest(rows)->requestId, u"newest"_qs);

    // "Pending" is lower-cased on reading; any other status is passed over.
    QList<ChatMessage> none{askRow(u"m1"_qs, request(u"a"_qs, threeFields(), {}, u"declined"_qs)),
                            askRow(u"m2"_qs, request(u"b"_qs, threeFields(), {}, u"superseded"_qs))};
    EXPECT_FALSE(activeInteractiveRequest(none));
    // The registry gets a function rather than a request, so it can ask for the active request
    // when a session is acquired. With both rows settled that function yields nothing, and even an
    // id that exists in the rows gets a null session.
    InteractiveSessionRegistry registry([&] { return activeInteractiveRequest(none); });
    EXPECT_EQ(registry.acquire(u"a"_qs), nullptr);
    EXPECT_EQ(registry.acquire(u"b"_qs), nullptr);
}

TEST(InteractiveSessionRegistry, OneSessionPerIdDisposedWithItsLastHolder)
{
    // The lambda below captures this variable by reference. Assigning to it later in the test is
    // what makes the registry see another active request.
    std::optional<InteractiveRequestData> active = request(u"r1"_qs, threeFields());
    InteractiveSessionRegistry registry([&] { return active; });
    auto pin = registry.acquire(u"r1"_qs);
    ASSERT_NE(pin, nullptr);
    // An id other than the active request's gives null, so a caller must check the pointer before
    // use.
    EXPECT_EQ(registry.acquire(u"other"_qs), nullptr);
    auto dialog = registry.acquire(u"r1"_qs);
    // Both holders get the same object. Values, errors and uploads entered through one are
    // therefore seen through the other.
    EXPECT_EQ(dialog, pin);

    // The token is the test's view of the session's end. It outlives both pointers, and its
    // cancelled flag and reason tell whether the session was disposed after they are gone.
    const auto token = pin->beginUpload(u"f"_qs, u"/tmp/a.png"_qs);
    // The request changes: the held session keeps its request, and only the last release ends it.
    active = request(u"r2"_qs, threeFields());
    // While someone still holds the session, its id is enough to get it back, although the active
    // request is now r2. The pointer returned here is a temporary that goes at the end of the
    // statement, so pin and dialog remain the two holders.
    EXPECT_EQ(registry.acquire(u"r1"_qs), pin);
    pin.reset();
    EXPECT_FALSE(token->isCancelled());
    dialog.reset();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_EQ(token->reason(), u"Interactive request closed"_qs);
    // With no holder left, r1 is judged by the active request again and is refused, while r2 gets
    // a session of its own.
    EXPECT_EQ(registry.acquire(u"r1"_qs), nullptr);
    EXPECT_NE(registry.acquire(u"r2"_qs), nullptr);
}

// One way to spoil a valid request. The change edits the JSON in place before it is parsed, and
// error is a part of the expected message, not its whole text.
struct UnsupportedCase {
    const char *name;
    std::function<void(osvara::core::JsonObject &)> change;
    QString error; // empty: "Unsupported interactive surface"
};

// Carries no setup of its own; the test builds its valid request afresh for each case, so one
// case's damage can't reach another.
class UnsupportedSession : public ::testing::TestWithParam<UnsupportedCase> {};

// Each case starts from a request that has an answer for city. That makes the empty values at the
// end meaningful: the session drops the answer it was given when it can't build the surface, and a
// later update doesn't create one. Construction itself still succeeds, and the failure is read
// from initError.
TEST_P(UnsupportedSession, GivesASessionWithInitErrorAndNoSurface)
{
    osvara::core::JsonObject json =
        requestJson(u"r1"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}});
    GetParam().change(json);
    Session session(InteractiveRequestData::fromJson(json));
    ASSERT_TRUE(session.initError());
    const QString expected =
        GetParam().error.isEmpty() ? u"Unsupported interactive surface"_qs : GetParam().error;
    // The streamed text is evaluated when the expectation fails, which is after the ASSERT above
    // has shown that the optional holds a message.
    EXPECT_TRUE(session.initError()->contains(expected)) << session.initError()->toStdString();
    EXPECT_FALSE(session.hasSurface());
    EXPECT_TRUE(session.currentValues().isEmpty());
    session.updateValue(u"city"_qs, u"Bergen"_qs);
    EXPECT_TRUE(session.currentValues().isEmpty());
}

// Gives a copy of message i, so an edit to the result has no effect on the request until
// replaceMessage puts it back. The cases below treat 0 as the surface update, 1 as the data model
// update and 2 as beginRendering.
osvara::core::JsonObject messageAt(const osvara::core::JsonObject &json, int i)
{
    return json.value(u"a2uiMessages"_qs).toArray().at(i).toMap();
}

// The array taken from the JSON is a local copy, so it must be inserted again after the change.
// The index must already exist, since the list is not extended here.
void replaceMessage(osvara::core::JsonObject &json, int i, const osvara::core::JsonValue &message)
{
    osvara::core::JsonArray list = json.value(u"a2uiMessages"_qs).toArray();
    list[i] = message;
    json.insert(u"a2uiMessages"_qs, list);
}

// Replaces the first message's component properties.
void setCardProperties(osvara::core::JsonObject &json, const osvara::core::JsonObject &props)
{
    // Starting from the existing update keeps its surfaceId. Only the components differ
    // afterwards, so the schema check is what the case meets and not a surface mismatch.
    osvara::core::JsonObject update = messageAt(json, 0).value(u"surfaceUpdate"_qs).toMap();
    // The replacement keeps the id root and the component name OsvaraAskCard, leaving the
    // properties as the one thing that can be wrong.
    osvara::core::JsonObject component{{u"OsvaraAskCard"_qs, props}};
    update.insert(u"components"_qs, osvara::core::JsonArray{osvara::core::JsonObject{
                                        {u"id"_qs, u"root"_qs}, {u"component"_qs, component}}});
    replaceMessage(json, 0, osvara::core::JsonObject{{u"surfaceUpdate"_qs, update}});
}

// The cases go from the envelope (version, catalog, id, number of messages) through the form to
// the content of single messages. An empty error stands for the general message; the others name
// the part that failed. Each case changes as little as it can, so that an earlier check doesn't
// hide the one it is about. The names become part of the test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsupportedSession,
    ::testing::Values(
        UnsupportedCase{"version2", [](osvara::core::JsonObject &j) { j.insert(u"version"_qs, 2); }, {}},
        UnsupportedCase{
            "otherCatalog", [](osvara::core::JsonObject &j) { j.insert(u"catalogId"_qs, u"osvara://other/v1"_qs); }, {}},
        UnsupportedCase{"emptyRequestId", [](osvara::core::JsonObject &j) { j.insert(u"requestId"_qs, u"  "_qs); }, {}},
        UnsupportedCase{"twoMessages",
                        [](osvara::core::JsonObject &j) {
                            // Drops beginRendering and leaves two messages. With the four-message
                            // case below, this pins the accepted number to exactly three.
                            osvara::core::JsonArray list = j.value(u"a2uiMessages"_qs).toArray();
                            list.removeLast();
                            j.insert(u"a2uiMessages"_qs, list);
                        },
                        {}},
        UnsupportedCase{"fourMessages",
                        [](osvara::core::JsonObject &j) {
                            osvara::core::JsonArray list = j.value(u"a2uiMessages"_qs).toArray();
                            // The extra message is a repeat of a well-formed one, so the count is
                            // the reason for the failure and not the content.
                            list.append(list.at(1));
                            j.insert(u"a2uiMessages"_qs, list);
                        },
                        {}},
        UnsupportedCase{"noFields",
                        [](osvara::core::JsonObject &j) {
                            // The messages stay as they were. A form without fields is refused
                            // even though its surface could still be described.
                            osvara::core::JsonObject form = j.value(u"form"_qs).toMap();
                            form.insert(u"fields"_qs, osvara::core::JsonArray());
                            j.insert(u"form"_qs, form);
                        },
                        {}},
        UnsupportedCase{"fieldWithoutId",
                        [](osvara::core::JsonObject &j) {
                            // Every level read here is a copy, so the change is written back from
                            // the inside out: field into fields, fields into form, form into the
                            // request. Leaving out one step would test an unchanged request.
                            osvara::core::JsonObject form = j.value(u"form"_qs).toMap();
                            osvara::core::JsonArray fields = form.value(u"fields"_qs).toArray();
                            osvara::core::JsonObject f = fields.at(0).toMap();
                            f.remove(u"id"_qs);
                            fields[0] = f;
                            form.insert(u"fields"_qs, fields);
                            j.insert(u"form"_qs, form);
                        },
                        u"has no id"_qs},
        UnsupportedCase{"unknownMessageKind",
                        [](osvara::core::JsonObject &j) {
                            // The surfaceId is the right one, so the unknown kind is the only
                            // thing to object to.
                            replaceMessage(j, 1, jsonOf(R"({"deleteSurface":{"surfaceId":"ask-r1"}})"));
                        },
                        u"Unknown generative-UI message deleteSurface"_qs},
        UnsupportedCase{"twoKindsInOneMessage",
                        [](osvara::core::JsonObject &j) {
                            // Both kinds are known and both bodies are valid. What fails is that
                            // one message holds two keys.
                            osvara::core::JsonObject m = messageAt(j, 1);
                            m.insert(u"beginRendering"_qs, messageAt(j, 2).value(u"beginRendering"_qs));
                            replaceMessage(j, 1, m);
                        },
                        u"exactly one kind"_qs},
        UnsupportedCase{"malformedComponents",
                        [](osvara::core::JsonObject &j) {
                            // The components are a map here where a list is needed.
                            replaceMessage(
                                j, 0, jsonOf(R"({"surfaceUpdate":{"surfaceId":"ask-r1","components":{}}})"));
                        },
                        u"components"_qs},
        UnsupportedCase{"unknownComponent",
                        [](osvara::core::JsonObject &j) {
                            // The id root and the list shape are right, but the catalog has no
                            // component called Button.
                            replaceMessage(j, 0,
                                           jsonOf(R"({"surfaceUpdate":{"surfaceId":"ask-r1","components":[
                                {"id":"root","component":{"Button":{"label":"x"}}}]}})"));
                        },
                        u"Unknown component Button"_qs},
        UnsupportedCase{"schemaMissingValues",
                        [](osvara::core::JsonObject &j) {
                            // Has request but lacks values. The next case has both and adds a
                            // third property, so the schema is strict in both directions.
                            setCardProperties(j, osvara::core::JsonObject{{u"request"_qs, osvara::core::JsonObject()}});
                        },
                        u"do not match its schema"_qs},
        UnsupportedCase{
            "schemaExtraProperty",
            [](osvara::core::JsonObject &j) {
                setCardProperties(j, osvara::core::JsonObject{{u"request"_qs, 1}, {u"values"_qs, 2}, {u"extra"_qs, 3}});
            },
            u"do not match its schema"_qs},
        UnsupportedCase{"otherSurfaceId",
                        [](osvara::core::JsonObject &j) {
                            // All three messages move to the same other surface. They agree with
                            // each other, and the failure comes from comparing them with the id
                            // expected for request r1, which is ask-r1.
                            for (int i = 0; i < 3; ++i) {
                                osvara::core::JsonObject m = messageAt(j, i);
                                // A message has one key, its kind, so the first key is enough to
                                // find the body.
                                const QString kind = m.keys().first().toString();
                                osvara::core::JsonObject body = m.value(kind).toMap();
                                body.insert(u"surfaceId"_qs, u"ask-other"_qs);
                                replaceMessage(j, i, osvara::core::JsonObject{{kind, body}});
                            }
                        },
                        u"do not define the surface ask-r1"_qs},
        UnsupportedCase{
            "otherCatalogInBeginRendering",
            [](osvara::core::JsonObject &j) {
                // The request's own catalogId is untouched; the catalog named inside
                // beginRendering is checked separately.
                replaceMessage(
                    j, 2,
                    jsonOf(R"({"beginRendering":{"surfaceId":"ask-r1","root":"root","catalogId":"x"}})"));
            },
            u"Unknown catalog x"_qs},
        UnsupportedCase{
            "rootIsMissing",
            [](osvara::core::JsonObject &j) {
                // No component has the id nothing, so the surface has no card to show although the
                // component list itself is valid.
                replaceMessage(j, 2, jsonOf(R"({"beginRendering":{"surfaceId":"ask-r1","root":"nothing"}})"));
            },
            u"does not show OsvaraAskCard"_qs},
        UnsupportedCase{
            "valuesNotAMap",
            [](osvara::core::JsonObject &j) {
                // The path is right, but a list can't hold answers by field id.
                replaceMessage(
                    j, 1,
                    jsonOf(
                        R"({"dataModelUpdate":{"surfaceId":"ask-r1","path":"/values","contents":[1,2]}})"));
            },
            u"keeps no answers at /values"_qs},
        UnsupportedCase{"bodyNotAMap",
                        [](osvara::core::JsonObject &j) { replaceMessage(j, 0, jsonOf(R"({"surfaceUpdate":"none"})")); },
                        u"surfaceUpdate is not a map"_qs}),
    [](const auto &p) { return std::string(p.param.name); });

// Follows one session from its starting value through updates and field errors to disposal. The
// spy counts valuesChanged throughout, so it also shows which steps must stay silent.
TEST(InteractiveSurfaceSession, ValuesAreCopiesAndUpdatesReachTheDataModel)
{
    Session session(request(u"r1"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    // Reading the message is fine here even though the optional is normally empty, because the
    // stream is evaluated only when the assertion fails.
    ASSERT_FALSE(session.initError()) << session.initError()->toStdString();
    ASSERT_TRUE(session.hasSurface());
    QSignalSpy changed(&session, &Session::valuesChanged);
    // Changing the returned object must not reach the session. Answers go in through updateValue,
    // which is what emits valuesChanged.
    osvara::core::JsonObject copy = session.currentValues();
    copy.insert(u"city"_qs, u"Bergen"_qs);
    EXPECT_EQ(session.currentValues().value(u"city"_qs).toString(), u"Oslo"_qs);

    session.updateValue(u"pets"_qs, false);
    // If the id were read as a path, the value would land in an entry b below a, and the lookup by
    // the full id further down would find nothing.
    session.updateValue(u"a/b"_qs, 3); // a field id with a slash is one entry
    // One signal for each update; the edit of the copy above added none.
    EXPECT_EQ(changed.count(), 2);
    const osvara::core::JsonObject values = session.currentValues();
    EXPECT_TRUE(values.value(u"pets"_qs).isFalse());
    EXPECT_EQ(values.value(u"a/b"_qs).toInteger(), 3);
    EXPECT_EQ(values.value(u"city"_qs).toString(), u"Oslo"_qs);
    EXPECT_EQ(session.requiredCount(), 3);
    // Of the required fields city, mode and pets, city has its starting value and pets has false,
    // while mode is open. The entry a/b belongs to no field of the form and doesn't raise the
    // count.
    EXPECT_EQ(session.completedRequiredCount(), 2); // the false counts

    session.setFieldError(u"city"_qs, u"Add an answer to continue."_qs);
    EXPECT_EQ(session.fieldErrors().value(u"city"_qs), u"Add an answer to continue."_qs);
    // An empty text removes the entry instead of storing an empty error, so contains can be used
    // to ask whether a field has an error.
    session.setFieldError(u"city"_qs, u""_qs);
    EXPECT_FALSE(session.fieldErrors().contains(u"city"_qs));

    // After disposal the values read as empty although city was filled, and the late update is
    // dropped without a signal. Callers that finish late can therefore still call the session.
    session.dispose();
    session.updateValue(u"city"_qs, u"Bergen"_qs);
    EXPECT_TRUE(session.currentValues().isEmpty());
    EXPECT_EQ(changed.count(), 2);
}

// Even indexes are required, so 5000 fields give 2500 required ones. No values are passed, which
// leaves the completed count at 0.
TEST(InteractiveSurfaceSession, AHugeFormStillBuildsAndCounts)
{
    osvara::core::JsonArray fields;
    for (int i = 0; i < 5000; ++i)
        fields.append(field(u"f"_qs + QString::number(i), u"short_text"_qs, i % 2 == 0));
    Session session(request(u"big"_qs, fields));
    ASSERT_FALSE(session.initError());
    EXPECT_EQ(session.requiredCount(), 2500);
    EXPECT_EQ(session.completedRequiredCount(), 0);
}

// Fills in the attachment id alone, which is the part that the session copies into the field's
// value.
ChatAttachmentPayloadDto payload(const QString &id)
{
    ChatAttachmentPayloadDto p;
    p.attachmentId = id;
    return p;
}

// A key is the field id together with the local path. The test walks through the ways a token
// ends, each with its own reason: replaced by a newer transfer, removed by the user, or closed
// with the session.
TEST(InteractiveSurfaceSession, UploadTokensBelongToTheNewestTransferOfAKey)
{
    Session session(request(u"r1"_qs, threeFields()));
    const auto first = session.beginUpload(u"files"_qs, u"/tmp/a.pdf"_qs);
    // Starting again with the same key cancels the earlier token at once, so its transfer can
    // notice that its result is no longer wanted.
    const auto second = session.beginUpload(u"files"_qs, u"/tmp/a.pdf"_qs);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(first->reason(), u"Attachment upload replaced"_qs);
    EXPECT_FALSE(second->isCancelled());
    // Ownership is about the token itself and not just the key. A transfer that finishes late can
    // ask this before it writes its result.
    EXPECT_FALSE(session.ownsUploadToken(u"files"_qs, u"/tmp/a.pdf"_qs, first));
    session.finishUpload(u"files"_qs, u"/tmp/a.pdf"_qs, first); // late: leaves the second in place
    EXPECT_TRUE(session.ownsUploadToken(u"files"_qs, u"/tmp/a.pdf"_qs, second));
    // The same file for another field is another key.
    const auto other = session.beginUpload(u"photos"_qs, u"/tmp/a.pdf"_qs);
    EXPECT_FALSE(second->isCancelled());

    auto item = InteractiveUploadItem::forFile(u"files"_qs, u"/tmp/a.pdf"_qs);
    EXPECT_EQ(item.fileName, u"a.pdf"_qs);
    session.upsertUpload(item);
    // Removing the item also cancels the transfer that runs for its key. Without that, a finished
    // upload could bring back a file the user took away.
    session.removeUpload(item);
    EXPECT_TRUE(second->isCancelled());
    EXPECT_EQ(second->reason(), u"Attachment removed"_qs);
    EXPECT_FALSE(session.containsUpload(u"files"_qs, u"/tmp/a.pdf"_qs));

    // The token for photos was neither replaced nor removed, so it is still live here and is
    // cancelled by the disposal.
    session.dispose();
    EXPECT_TRUE(other->isCancelled());
    EXPECT_EQ(other->reason(), u"Interactive request closed"_qs);
    // After the end nothing owns a key and items stay out.
    EXPECT_TRUE(session.beginUpload(u"files"_qs, u"/tmp/b.pdf"_qs)->isCancelled());
    session.upsertUpload(item);
    EXPECT_TRUE(session.uploads().isEmpty());
}

// Items a and b belong to one field and c to another. Updating an item finds it by field and path,
// and the field's value is rebuilt from the finished items, so it need not be set by hand.
TEST(InteractiveSurfaceSession, UpsertKeepsPositionAndTheFieldValueFollowsFinishedUploads)
{
    Session session(request(u"r1"_qs, threeFields()));
    const auto a = InteractiveUploadItem::forFile(u"files"_qs, u"/tmp/a.pdf"_qs);
    const auto b = InteractiveUploadItem::forFile(u"files"_qs, u"/tmp/b.pdf"_qs);
    const auto c = InteractiveUploadItem::forFile(u"other"_qs, u"/tmp/c.pdf"_qs);
    session.upsertUpload(a);
    session.upsertUpload(b);
    session.upsertUpload(c);
    // Fresh items have neither a payload nor an error, and that counts as active.
    EXPECT_TRUE(session.hasActiveUploads());
    // The item is replaced where it stands: the list stays at three and a keeps index 0, so rows
    // shown from it don't jump while an upload advances.
    session.upsertUpload(a.copyWith(1.0, payload(u"att-a"_qs)));
    ASSERT_EQ(session.uploads().size(), 3);
    EXPECT_EQ(session.uploads().at(0).localPath, u"/tmp/a.pdf"_qs);
    EXPECT_EQ(session.uploads().at(0).progress, 1.0);
    // An id of spaces stays out of the value but its payload still goes with the answer.
    session.upsertUpload(b.copyWith(1.0, payload(u"   "_qs)));
    EXPECT_EQ(session.currentValues().value(u"files"_qs),
              osvara::core::JsonValue(osvara::core::JsonArray{u"att-a"_qs}));
    // Both finished items are counted, a and b, though only att-a is in the value.
    EXPECT_EQ(session.uploadedAttachments().size(), 2);
    // An error ends the activity of c even at progress 0.5. As a and b are finished, nothing is
    // active any more, but a failure remains.
    session.upsertUpload(c.copyWith(0.5, std::nullopt, u"Upload failed. Retry or remove it."_qs));
    EXPECT_FALSE(session.hasActiveUploads());
    EXPECT_TRUE(session.hasUploadFailures());
    // copyWith: clearError wins over a given error; the rest keeps what is not given.
    const auto cleared = session.uploads().at(2).copyWith(std::nullopt, std::nullopt, u"x"_qs, true);
    EXPECT_FALSE(cleared.error);
    EXPECT_EQ(cleared.progress, 0.5);
    // The original a, without payload or progress, still finds the stored item by its key. The
    // value becomes an empty list and is not left at att-a, since b has only a blank id.
    session.removeUpload(a);
    EXPECT_EQ(session.currentValues().value(u"files"_qs), osvara::core::JsonValue(osvara::core::JsonArray()));
}

// A field type, a value and whether the two count as an answer. An empty valueJson differs from
// the text null, which is parsed to a JSON null.
struct AnsweredCase {
    const char *name;
    const char *type;
    const char *valueJson; // "" for absent
    bool answered;
};

// Needs no shared state, since each case builds its own field and value.
class AnsweredRule : public ::testing::TestWithParam<AnsweredCase> {};

TEST_P(AnsweredRule, DecidesByTypeAndValue)
{
    // Only id and type are set, so the outcome depends on the type and the value and not on
    // whether the field is required.
    InteractiveFieldData f;
    f.id = u"f"_qs;
    f.type = QString::fromLatin1(GetParam().type);
    const osvara::core::JsonValue value =
        *GetParam().valueJson ? jsonOf(GetParam().valueJson) : osvara::core::JsonValue();
    EXPECT_EQ(interactive::isAnswered(f, value), GetParam().answered);
}

// False and 0 are answers, so a plain truth test would be wrong. A boolean field accepts real
// booleans but not the text "true". Text is judged without its surrounding spaces: three spaces
// are no answer, while " x " is one. Lists count when they have an entry.
INSTANTIATE_TEST_SUITE_P(Cases, AnsweredRule,
                         ::testing::Values(AnsweredCase{"booleanFalse", "boolean", "false", true},
                                           AnsweredCase{"booleanTrue", "boolean", "true", true},
                                           AnsweredCase{"booleanText", "boolean", "\"true\"", false},
                                           AnsweredCase{"booleanAbsent", "boolean", "", false},
                                           AnsweredCase{"numberZero", "number", "0", true},
                                           AnsweredCase{"numberNull", "number", "null", false},
                                           AnsweredCase{"textSpaces", "short_text", "\"   \"", false},
                                           AnsweredCase{"textEmpty", "short_text", "\"\"", false},
                                           AnsweredCase{"text", "short_text", "\" x \"", true},
                                           AnsweredCase{"emptyList", "attachment", "[]", false},
                                           AnsweredCase{"list", "attachment", "[\"a\"]", true},
                                           AnsweredCase{"choiceFalse", "single_choice", "false", true}),
                         [](const auto &p) { return std::string(p.param.name); });

// The fields come in the order city, mode, pets. With city filled, the first open one is mode at
// index 1.
TEST(InteractiveAnswers, FirstUnansweredStepAndRequiredCounts)
{
    const InteractiveRequestData r = request(u"r"_qs, threeFields());
    EXPECT_EQ(interactive::firstUnansweredIndex(r.form, {}), 0);
    EXPECT_EQ(interactive::firstUnansweredIndex(r.form, osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}),
              1);
    const osvara::core::JsonObject all{
        {u"city"_qs, u"Oslo"_qs}, {u"mode"_qs, u"car"_qs}, {u"pets"_qs, false}};
    // When everything is answered the result is the last index, 2, and not a value past the end.
    // It can be used as a step number without a further check, at least for a form that has
    // fields.
    EXPECT_EQ(interactive::firstUnansweredIndex(r.form, all), 2);
    EXPECT_EQ(interactive::completedRequiredCount(r.form, all), 3);
    // A blank text doesn't complete a required field.
    EXPECT_EQ(interactive::completedRequiredCount(r.form, osvara::core::JsonObject{{u"city"_qs, u"  "_qs}}),
              0);
}

} // namespace
} // namespace osvara::chat::test
