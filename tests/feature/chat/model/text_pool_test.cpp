// The pool of short repeated texts: equal texts come back as one string, long ones and new ones
// past the bound as they were given, and a text over data it does not own is kept as a copy.
#include "feature/chat/model/text_pool.h"

#include <gtest/gtest.h>

using namespace osvara::chat;
using namespace Qt::StringLiterals;

TEST(TextPool, EqualTextsComeBackAsOneString)
{
    TextPool pool;
    const QString first = pool.shared(QString(u"activity.tool"_s).append(QString()));
    const QString again = pool.shared(QString(QString::fromLatin1("activity.") + u"tool"_s));
    EXPECT_EQ(again, u"activity.tool"_s);
    EXPECT_EQ(again.constData(), first.constData());
    EXPECT_EQ(pool.size(), 1);
    EXPECT_EQ(pool.shared(std::optional<QString>()), std::nullopt);
    EXPECT_TRUE(pool.shared(QString()).isNull());
    EXPECT_EQ(pool.size(), 1);
}

TEST(TextPool, LongTextsAndTextsPastTheBoundAreNotPooled)
{
    TextPool pool;
    const QString longText(TextPool::maxTextLength + 1, u'x');
    EXPECT_EQ(pool.shared(longText).constData(), longText.constData());
    EXPECT_EQ(pool.size(), 0);
    for (qsizetype i = 0; i < TextPool::maxTexts; ++i)
        pool.shared(QString(u"text-"_s + QString::number(i)));
    ASSERT_EQ(pool.size(), TextPool::maxTexts);
    const QString late = u"late-"_s + QString::number(1);
    EXPECT_EQ(pool.shared(late).constData(), late.constData());
    EXPECT_EQ(pool.size(), TextPool::maxTexts);
    // Texts pooled before the bound are still shared.
    const QString text7 = pool.shared(QString(u"text-"_s + QString::number(7)));
    EXPECT_EQ(pool.shared(QString(u"text-"_s + QString::number(7))).constData(), text7.constData());
}

TEST(TextPool, ATextOverDataItDoesNotOwnIsKeptAsACopy)
{
    TextPool pool;
    QChar buffer[] = {u'a', u'b', u'c'};
    const QString raw = QString::fromRawData(buffer, 3);
    const QString pooled = pool.shared(raw);
    EXPECT_NE(pooled.constData(), buffer);
    buffer[0] = u'z';
    EXPECT_EQ(pool.shared(u"abc"_s), u"abc"_s);
    EXPECT_EQ(pool.shared(u"abc"_s).constData(), pooled.constData());
}
