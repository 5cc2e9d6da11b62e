/*
 * Checks the yes-or-no answer to whether a response is a failure, and the toast shown with it.
 * Each row of the table supplies a response or none, plus the options; the fixture catches toasts
 * through the installed handler and compares the whole list, so a second toast would fail the test
 * too.
 */
#include "core/network/check_for_server_error.h"
#include "core/network/error_toast.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

ServerResponse envelope(const char *json)
{
    return ServerResponse::fromJson(QJsonDocument::fromJson(QByteArray(json)).object()).value();
}

struct CheckCase {
    const char *name;
    const char *json; // nullptr: no response
    const char *errorMessage;
    const char *otherMessage;
    bool showToast;
    bool failed;
    const char *toast; // nullptr: no toast
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class ErrorOccuredTest : public ::testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override
    {
        // The handler holds a pointer to this fixture, so TearDown must replace it before the
        // fixture is destroyed.
        setErrorToastHandler([this](const QString &m) { toasts << m; });
    }
    void TearDown() override { setErrorToastHandler({}); }
    QStringList toasts;
};

TEST_P(ErrorOccuredTest, AnswersAndToasts)
{
    const CheckCase &c = GetParam();
    std::optional<ServerResponse> response;
    if (c.json)
        response = envelope(c.json);
    CheckForServerError::Options options;
    options.errorMessage = QString::fromUtf8(c.errorMessage);
    options.otherMessage = QString::fromUtf8(c.otherMessage);
    options.showToast = c.showToast;
    EXPECT_EQ(CheckForServerError::errorOccured(response, options), c.failed);
    if (c.toast)
        EXPECT_EQ(toasts, QStringList{QString::fromUtf8(c.toast)});
    else
        EXPECT_TRUE(toasts.isEmpty());
}

// With a failed response the toast is otherMessage, else the server's text, else "Please Try
// Again"; errorMessage is not used, so "err" with "Bad code" shows "Bad code". With no response
// errorMessage is shown even when otherMessage is set, else the same fallback. A missing
// statusCode counts as failure, and showToast false hides the toast but leaves the answer true.
const CheckCase checkCases[] = {
    {"success", R"({"statusCode":201,"message":"ok"})", "", "", true, false, nullptr},
    {"success_ignores_messages", R"({"statusCode":200})", "e", "o", true, false, nullptr},
    {"failure_shows_server_message", R"({"statusCode":400,"message":"Bad code"})", "", "", true, true,
     "Bad code"},
    {"other_message_wins", R"({"statusCode":400,"message":"Bad code"})", "err", "other", true, true, "other"},
    {"error_message_not_used_with_response", R"({"statusCode":400,"message":"Bad code"})", "err", "", true,
     true, "Bad code"},
    {"no_server_message_falls_back", R"({"statusCode":400})", "", "", true, true, "Please Try Again"},
    {"non_text_message_falls_back", R"({"statusCode":400,"message":5})", "", "", true, true,
     "Please Try Again"},
    {"missing_status_is_failure", R"({"message":"Hmm"})", "", "", true, true, "Hmm"},
    {"no_response_error_message", nullptr, "Could not load", "other", true, true, "Could not load"},
    {"no_response_fallback", nullptr, "", "", true, true, "Please Try Again"},
    {"quiet_failure", R"({"statusCode":500,"message":"x"})", "", "", false, true, nullptr},
    {"quiet_no_response", nullptr, "e", "", false, true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, ErrorOccuredTest, ::testing::ValuesIn(checkCases),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
