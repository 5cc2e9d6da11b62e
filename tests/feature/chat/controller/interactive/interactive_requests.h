/*
 * Builds the JSON of an interactive request from small pieces and passes it through the real
 * parser, so tests work on data that has been read the way a received request is. Single fields
 * are collected into a form, the form is wrapped together with the messages that carry the
 * answers, and the result is parsed. The request id has to be the same in the envelope, the
 * component and the surface name, so it is passed down from one argument. A parsed request can
 * then be put into a chat row.
 */
#pragma once
// Interactive requests for tests: a supported request over given fields (three generative-UI
// messages that define "ask-<id>", show "OsvaraAskCard" and keep the answers at "/values"), and
// rows that carry one.
#include "core/json/json_text.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/interactive_request_data.h"

#include <QString>
#include <gtest/gtest.h>

namespace osvara::chat::test {

// Parses a JSON literal. Bad text marks the test as failed but does not stop it: a default value
// is returned and the caller runs on. ASSERT_TRUE is not possible here, because it needs a
// function that returns void.
inline osvara::core::JsonValue jsonOf(const char *text)
{
    auto parsed = osvara::core::JsonText::parse(QByteArray(text));
    EXPECT_TRUE(parsed.hasValue()) << text;
    return parsed ? *parsed : osvara::core::JsonValue();
}

// Builds one form field on top of extra, which holds settings such as options or limits. The four
// basic keys are inserted last, so they replace entries of the same name in extra. The label comes
// from the id: "city" gives "city label".
inline osvara::core::JsonObject field(const QString &id, const QString &type, bool required,
                                      osvara::core::JsonObject extra = {})
{
    extra.insert(QStringLiteral("id"), id);
    extra.insert(QStringLiteral("label"), QString(id + QStringLiteral(" label")));
    extra.insert(QStringLiteral("type"), type);
    extra.insert(QStringLiteral("required"), required);
    return extra;
}

inline osvara::core::JsonArray askMessages(const QString &requestId,
                                           const osvara::core::JsonObject &values = {})
{
    // All three messages must name the same surface; for the request "r7" it is "ask-r7".
    const QString surface = QStringLiteral("ask-") + requestId;
    osvara::core::JsonObject props;
    props.insert(QStringLiteral("request"),
                 osvara::core::JsonObject{{QStringLiteral("requestId"), requestId}});
    // The component gets a path and not the answers. They arrive in the data message under the
    // same "/values", so the two paths have to be changed together.
    props.insert(QStringLiteral("values"),
                 osvara::core::JsonObject{{QStringLiteral("path"), QStringLiteral("/values")}});
    osvara::core::JsonObject component{{QStringLiteral("OsvaraAskCard"), props}};
    osvara::core::JsonObject update{
        {QStringLiteral("surfaceId"), surface},
        {QStringLiteral("components"),
         osvara::core::JsonArray{osvara::core::JsonObject{{QStringLiteral("id"), QStringLiteral("root")},
                                                          {QStringLiteral("component"), component}}}}};
    osvara::core::JsonObject data{{QStringLiteral("surfaceId"), surface},
                                  {QStringLiteral("path"), QStringLiteral("/values")},
                                  {QStringLiteral("contents"), values}};
    osvara::core::JsonObject begin{
        {QStringLiteral("surfaceId"), surface},
        {QStringLiteral("root"), QStringLiteral("root")},
        {QStringLiteral("catalogId"), InteractiveRequestData::supportedCatalogId()}};
    return osvara::core::JsonArray{osvara::core::JsonObject{{QStringLiteral("surfaceUpdate"), update}},
                                   osvara::core::JsonObject{{QStringLiteral("dataModelUpdate"), data}},
                                   osvara::core::JsonObject{{QStringLiteral("beginRendering"), begin}}};
}

// Wraps the form and the messages into a full request. Answers go only into the messages and not
// into the form. A status other than the default, such as "submitted", gives a request that the
// card will not answer.
inline osvara::core::JsonObject requestJson(const QString &requestId, const osvara::core::JsonArray &fields,
                                            const osvara::core::JsonObject &values = {},
                                            const QString &status = QStringLiteral("pending"))
{
    osvara::core::JsonObject form{{QStringLiteral("title"), QStringLiteral("Trip details")},
                                  {QStringLiteral("body"), QStringLiteral("A few questions")},
                                  {QStringLiteral("fields"), fields},
                                  {QStringLiteral("submitLabel"), QStringLiteral("Send answers")}};
    return osvara::core::JsonObject{
        {QStringLiteral("version"), 1},
        {QStringLiteral("requestId"), requestId},
        {QStringLiteral("catalogId"), InteractiveRequestData::supportedCatalogId()},
        {QStringLiteral("status"), status},
        {QStringLiteral("form"), form},
        {QStringLiteral("a2uiMessages"), askMessages(requestId, values)},
        {QStringLiteral("fallbackText"), QStringLiteral("Answer in the app")}};
}

// Parses the built JSON without checking the outcome; the card fixture reports a request that no
// session can be made from.
inline InteractiveRequestData request(const QString &requestId, const osvara::core::JsonArray &fields,
                                      const osvara::core::JsonObject &values = {},
                                      const QString &status = QStringLiteral("pending"))
{
    return InteractiveRequestData::fromJson(requestJson(requestId, fields, values, status));
}

// Three fields: a required text, a required single choice and an optional boolean.
inline osvara::core::JsonArray threeFields()
{
    osvara::core::JsonObject choice;
    // The value, "train" or "car", is what a test passes to chooseOption() and finds in the
    // answers; the label is only for show.
    choice.insert(QStringLiteral("options"),
                  osvara::core::JsonArray{
                      osvara::core::JsonObject{{QStringLiteral("label"), QStringLiteral("By train")},
                                               {QStringLiteral("value"), QStringLiteral("train")}},
                      osvara::core::JsonObject{{QStringLiteral("label"), QStringLiteral("By car")},
                                               {QStringLiteral("value"), QStringLiteral("car")}}});
    // The order sets the step indexes that the tests use: city is 0, mode is 1 and pets is 2.
    return osvara::core::JsonArray{
        field(QStringLiteral("city"), QStringLiteral("short_text"), true),
        field(QStringLiteral("mode"), QStringLiteral("single_choice"), true, choice),
        field(QStringLiteral("pets"), QStringLiteral("boolean"), true)};
}

// Makes a row as sent by the agent, with metadata that holds the request and nothing else.
inline ChatMessage askRow(const QString &id, const InteractiveRequestData &request)
{
    ChatMessage row;
    row.id = id;
    row.sender = MessageSender::agent;
    row.agentType = QStringLiteral("tool_ask");
    MessageMetadata meta;
    meta.interactiveRequest = request;
    row.metadata = meta;
    return row;
}

} // namespace osvara::chat::test
