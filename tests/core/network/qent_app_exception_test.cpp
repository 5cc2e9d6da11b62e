/*
 * Checks how an app exception turns into text and into the tags and extra values of an error
 * report. The text falls back to a fixed sentence when no message is set. Tags form an ordered
 * list of pairs that starts with the handled tag, while extra is a map that is empty when there is
 * nothing to tell. Both are built from the same fields, with blank ones skipped, and the
 * exception's own tags and extra are merged in.
 */
#include "core/exception/qent_app_exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::core::QentAppException;

namespace {

using Tags = QList<QPair<QString, QString>>;

TEST(QentAppException, ToStringFallsBackWithoutMessage)
{
    EXPECT_EQ(QentAppException{}.toString(), u"An unknown error occurred"_s);
    QentAppException e;
    e.message = u"Nope"_s;
    EXPECT_EQ(e.toString(), u"Nope"_s);
}

TEST(QentAppException, ReportFieldsInOrderAndTrimmed)
{
    // Operation and endpoint come out trimmed in both outputs, while the category keeps its
    // trailing space.
    QentAppException e;
    e.operation = u"  billing.credit_balance "_s;
    e.endpoint = u" /billing/balance"_s;
    e.statusCode = 404;
    e.category = u"http_404 "_s;
    // Comparing whole lists pins the order of the tags as well as their values. The status code is
    // text here but stays a number in the extra map.
    EXPECT_EQ(e.sentryTags(), (Tags{{u"handled"_s, u"true"_s},
                                    {u"operation"_s, u"billing.credit_balance"_s},
                                    {u"endpoint"_s, u"/billing/balance"_s},
                                    {u"http.status_code"_s, u"404"_s},
                                    {u"error.category"_s, u"http_404 "_s}}));
    const QVariantMap extra = e.sentryExtra();
    EXPECT_EQ(extra.value(u"operation"_s), u"billing.credit_balance"_s);
    EXPECT_EQ(extra.value(u"endpoint"_s), u"/billing/balance"_s);
    EXPECT_EQ(extra.value(u"statusCode"_s), 404);
    EXPECT_EQ(extra.value(u"category"_s), u"http_404 "_s);
    EXPECT_EQ(extra.size(), 4);
}

TEST(QentAppException, BlankFieldsAreLeftOut)
{
    // A category of spaces counts as blank and is dropped, although a category with text is not
    // trimmed. The status code is left unset and yields no tag either.
    QentAppException e;
    e.operation = u"   "_s;
    e.endpoint = u" "_s;
    e.category = u"  "_s;
    EXPECT_EQ(e.sentryTags(), (Tags{{u"handled"_s, u"true"_s}}));
    EXPECT_TRUE(e.sentryExtra().isEmpty());
}

TEST(QentAppException, OwnTagsFollowAndReplace)
{
    QentAppException e;
    e.category = u"timeout"_s;
    // The own error.category tag takes the place of the one derived from the category, so the key
    // appears once with socket and not also with timeout.
    e.tags = {{u"error.category"_s, u"socket"_s}, {u"socket.method"_s, u"timeline.sync"_s}};
    e.extra = {{u"requestId"_s, u"r1"_s}};
    EXPECT_EQ(e.sentryTags(), (Tags{{u"handled"_s, u"true"_s},
                                    {u"error.category"_s, u"socket"_s},
                                    {u"socket.method"_s, u"timeline.sync"_s}}));
    EXPECT_EQ(e.sentryExtra().value(u"requestId"_s), u"r1"_s);
}

} // namespace
