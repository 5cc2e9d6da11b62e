// The pool of short repeated texts: equal texts come back as one string, long ones and new ones
// past the bound as they were given, a full pool lets go of the texts only it holds, and a text
// over data it does not own is kept as a copy.
#include "feature/chat/model/text_pool.h"

#include <QList>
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
    QList<QString> held; // every pooled text still in use
    for (qsizetype i = 0; i < TextPool::maxTexts; ++i)
        held.append(pool.shared(QString(u"text-"_s + QString::number(i))));
    ASSERT_EQ(pool.size(), TextPool::maxTexts);
    const QString late = u"late-"_s + QString::number(1);
    EXPECT_EQ(pool.shared(late).constData(), late.constData());
    EXPECT_EQ(pool.size(), TextPool::maxTexts);
    // Texts pooled before the bound are still shared.
    const QString text7 = pool.shared(QString(u"text-"_s + QString::number(7)));
    EXPECT_EQ(pool.shared(QString(u"text-"_s + QString::number(7))).constData(), text7.constData());
}

TEST(TextPool, AFullPoolLetsGoOfTheTextsNothingElseHolds)
{
    TextPool pool;
    QList<QString> held;
    for (qsizetype i = 0; i < TextPool::maxTexts; ++i) {
        const QString text = pool.shared(QString(u"text-"_s + QString::number(i)));
        if (i % 4 == 0)
            held.append(text); // a row still has it
    }
    ASSERT_EQ(pool.size(), TextPool::maxTexts);
    const QString late = pool.shared(QString(u"late"_s + QString()));
    EXPECT_EQ(pool.size(), TextPool::maxTexts / 4 + 1);
    EXPECT_EQ(pool.shared(QString(u"la"_s + u"te"_s)).constData(), late.constData());
    // The texts still held are still the pool's.
    EXPECT_EQ(pool.shared(QString(u"text-"_s + QString::number(8))).constData(), held.at(2).constData());
    // A dropped text is pooled afresh when it comes back.
    const qsizetype before = pool.size();
    const QString again = pool.shared(QString(u"text-"_s + QString::number(9)));
    EXPECT_EQ(pool.size(), before + 1);
    EXPECT_EQ(pool.shared(QString(u"text-"_s + QString::number(9))).constData(), again.constData());
}

TEST(TextPool, AFullPoolInUseIsWalkedAgainOnlyAfterAQuarterOfItsSizeInNewTexts)
{
    TextPool pool;
    QList<QString> held;
    for (qsizetype i = 0; i < TextPool::maxTexts; ++i)
        held.append(pool.shared(QString(u"text-"_s + QString::number(i))));
    const QString first = u"new-"_s + QString::number(0);
    EXPECT_EQ(pool.shared(first).constData(), first.constData()); // walked at once: all in use
    held.clear();
    for (qsizetype i = 1; i < TextPool::maxTexts / 4; ++i)
        pool.shared(QString(u"new-"_s + QString::number(i)));
    EXPECT_EQ(pool.size(), TextPool::maxTexts);
    pool.shared(QString(u"new-last"_s + QString()));
    EXPECT_EQ(pool.size(), 1);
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

TEST(TextPool, RowsTextsShareOneNodeAndANodeNoRowHoldsIsLetGo)
{
    TextPool pool;
    const OptionalText first = pool.shared(OptionalText(QString(u"transcript"_s).append(QString())));
    const OptionalText again = pool.shared(OptionalText(QString(QString::fromLatin1("trans") + u"cript"_s)));
    EXPECT_EQ(again, u"transcript"_s);
    EXPECT_TRUE(again.sharesWith(first));
    // A string asked for by value is the node's own text.
    EXPECT_EQ(pool.shared(QString(u"trans"_s + u"cript"_s)).constData(), first->constData());
    EXPECT_FALSE(pool.shared(OptionalText()).has_value());
    const OptionalText empty = pool.shared(OptionalText(QString()));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(pool.size(), 1);

    TextPool full;
    QList<OptionalText> held;
    for (qsizetype i = 0; i < TextPool::maxTexts; ++i) {
        const OptionalText text = full.shared(OptionalText(QString(u"text-"_s + QString::number(i))));
        if (i % 4 == 0)
            held.append(text); // a row still has it
    }
    full.shared(OptionalText(QString(u"late"_s + QString())));
    EXPECT_EQ(full.size(), TextPool::maxTexts / 4 + 1);
    EXPECT_TRUE(full.shared(OptionalText(QString(u"text-"_s + QString::number(8)))).sharesWith(held.at(2)));
}
