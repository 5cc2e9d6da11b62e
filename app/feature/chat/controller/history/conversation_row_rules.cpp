/*
 * Turns a conversation into the texts of its history row. Title and preview run the stored texts
 * through the same white space cleaning, and the preview takes the chosen title so that it does
 * not repeat it. An age is made in two stages: the conversation is reduced to a moment and a local
 * date, then formatted against a clock reading. nextAgeChange follows the same thresholds as
 * formatAge, so the two must be changed together. Highlighting searches a lower-cased title
 * directly when its positions match the title's, and otherwise maps them back.
 */
#include "feature/chat/controller/history/conversation_row_rules.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::chat::history {

namespace {

const QRegularExpression &uuidPattern()
{
    // Lower-case digits only, so the caller lower-cases first. A UUID with another version digit
    // fails here but still fits the joined pattern.
    static const QRegularExpression re(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    return re;
}

const QRegularExpression &hex24Pattern()
{
    static const QRegularExpression re(u"^[a-f0-9]{24}$"_s);
    return re;
}

const QRegularExpression &joinedPattern()
{
    static const QRegularExpression re(u"^[a-z0-9]+(?:[-_:][a-z0-9]+)+$"_s);
    return re;
}

} // namespace

QString cleanText(const std::optional<QString> &text)
{
    if (!text)
        return {};
    return text->simplified();
}

bool looksLikeSessionId(const QString &cleanedName, const std::optional<QString> &conversationId)
{
    const QString name = cleanedName.toLower();
    const QString id = conversationId.value_or(QString()).toLower();
    // Without the empty check a missing id would equal an empty name.
    if (!id.isEmpty() && id == name)
        return true;
    // These count at any length: "chat-7" is an id although it is too short for the joined rule
    // below.
    static const std::array<QLatin1StringView, 11> prefixes = {
        "cron:"_L1, "session-"_L1, "session_"_L1, "conversation-"_L1, "conversation_"_L1, "conv-"_L1,
        "conv_"_L1, "chat-"_L1,    "chat_"_L1,    "cron-"_L1,         "cron_"_L1};
    for (QLatin1StringView prefix : prefixes)
        if (name.startsWith(prefix))
            return true;
    if (uuidPattern().match(name).hasMatch() || hex24Pattern().match(name).hasMatch())
        return true;
    // The minimum length keeps short hyphenated names: "follow-up" has 9 characters and stays a
    // title, "a1b2:c3d4:e5f6" has 14 and does not. A space anywhere fails the pattern.
    return name.size() >= 12 && joinedPattern().match(name).hasMatch();
}

QString resolveTitle(const Conversation &conversation)
{
    QString name = cleanText(conversation.conversationName);
    if (!name.isEmpty() && !looksLikeSessionId(name, conversation.id))
        return name;
    if (QString first = cleanText(conversation.firstMessage); !first.isEmpty())
        return first;
    if (QString last = cleanText(conversation.lastMessage); !last.isEmpty())
        return last;
    return u"Untitled work"_s;
}

QString resolvePreview(const Conversation &conversation, const QString &title)
{
    // The comparison is exact, so the title must be cleaned text as resolveTitle gives it. If the
    // only message, "Plan trip", became the title, both checks fail and the row reads "1 message".
    if (QString last = cleanText(conversation.lastMessage); !last.isEmpty() && last != title)
        return last;
    if (QString first = cleanText(conversation.firstMessage); !first.isEmpty() && first != title)
        return first;
    const qint64 n = conversation.messageCount.value_or(0);
    if (n < 1)
        return {};
    return QString::number(n) + (n == 1 ? u" message"_s : u" messages"_s);
}

QString formatActivityTime(const Conversation &conversation, const QDateTime &now)
{
    return formatAge(activityTimeOf(conversation), now.toMSecsSinceEpoch());
}

std::optional<ActivityTime> activityTimeOf(const Conversation &conversation)
{
    const std::optional<ChatDateTime> at = conversation.updatedAt        ? conversation.updatedAt
                                           : conversation.lastActivityAt ? conversation.lastActivityAt
                                                                         : conversation.createdAt;
    if (!at)
        return std::nullopt;
    // The date is fixed in the time zone in force now; a later zone change needs a new
    // ActivityTime.
    return ActivityTime{at->millisecondsSinceEpoch(), at->toQDateTime().toLocalTime().date()};
}

QString formatAge(const std::optional<ActivityTime> &at, qint64 nowMsecsSinceEpoch)
{
    if (!at)
        return {};
    const qint64 ms = nowMsecsSinceEpoch - at->msecsSinceEpoch;
    // A moment ahead of the clock reads as just happened, not as a negative age.
    if (ms < 0)
        return u"Now"_s;
    // Each division drops the remainder, so 119 minutes read "1h" and 47 hours read "1d".
    const qint64 minutes = ms / 60'000;
    if (minutes <= 0)
        return u"Now"_s;
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + u'h';
    const qint64 days = hours / 24;
    if (days < 7)
        return QString::number(days) + u'd';
    static const std::array<QLatin1StringView, 12> months = {"Jan"_L1, "Feb"_L1, "Mar"_L1, "Apr"_L1,
                                                             "May"_L1, "Jun"_L1, "Jul"_L1, "Aug"_L1,
                                                             "Sep"_L1, "Oct"_L1, "Nov"_L1, "Dec"_L1};
    const QDate &date = at->localDate;
    // An invalid date has month 0, which would index outside the table.
    if (!date.isValid())
        return {};
    return QString(months.at(size_t(date.month() - 1))) + u' ' + QString::number(date.day());
}

qint64 nextAgeChange(const std::optional<ActivityTime> &at, qint64 nowMsecsSinceEpoch)
{
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    if (!at)
        return never;
    const qint64 ms = nowMsecsSinceEpoch - at->msecsSinceEpoch;
    // Covers moments in the future too: "Now" lasts until the age reaches one full minute.
    if (ms < 60'000)
        return at->msecsSinceEpoch + 60'000;
    // The step of the unit shown: minutes below an hour, hours below a day, days below a week.
    constexpr qint64 minute = 60'000, hour = 60 * minute, day = 24 * hour;
    const qint64 step = ms < hour ? minute : ms < day ? hour : ms < 7 * day ? day : 0;
    if (step == 0)
        return never;
    // The next whole step after the age. At 2 h 5 min, 7,500,000 / 3,600,000 gives 2, so the
    // change comes 3 hours after the activity. An age exactly on a step moves to the following
    // one, keeping the result later than now.
    return at->msecsSinceEpoch + (ms / step + 1) * step;
}

std::optional<HighlightRange> highlightRange(const QString &title, const QString &searchText)
{
    return findHighlight(title, searchText.trimmed().toLower(), unitLowerCase(title));
}

QString unitLowerCase(const QString &title)
{
    // A character of the basic plane never lower-cases to fewer units; one that lower-cases to more
    // changes the length.
    if (std::any_of(title.cbegin(), title.cend(), [](QChar c) { return c.isSurrogate(); }))
        return {};
    QString whole = title.toLower();
    return whole.size() == title.size() ? whole : QString();
}

std::optional<HighlightRange> findHighlight(const QString &title, const QString &needle,
                                            const QString &unitLowered)
{
    // An empty needle would be found at position 0 and give a range of no length.
    if (needle.isEmpty())
        return std::nullopt;
    // An empty unitLowered means the slow path, except for an empty title, whose lower case is
    // empty anyway.
    if (!unitLowered.isEmpty() || title.isEmpty()) {
        const qsizetype at = unitLowered.indexOf(needle);
        if (at < 0)
            return std::nullopt;
        return HighlightRange{at, needle.size()};
    }
    // The lower-cased title, and for each of its code units the title's position it came from.
    QString lowered;
    QList<qsizetype> origin;
    lowered.reserve(title.size());
    origin.reserve(title.size());
    for (qsizetype i = 0; i < title.size();) {
        // A surrogate pair is lower-cased as one character; a high surrogate at the very end
        // stands alone.
        const qsizetype width = (title.at(i).isHighSurrogate() && i + 1 < title.size()) ? 2 : 1;
        const QString lower = title.mid(i, width).toLower();
        lowered += lower;
        // One entry per lower-cased unit keeps both lists the same length. For "İzmir" the first
        // letter becomes two units, so origin is 0, 0, 1, 2, 3, 4.
        for (qsizetype k = 0; k < lower.size(); ++k)
            origin.append(i);
        i += width;
    }
    const qsizetype at = lowered.indexOf(needle);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = origin.at(at);
    // Taken from the match's last unit, so a match that ends inside a longer lower case still
    // covers the whole character. "zmir" in "İzmir" is found at 2, starts at 1, ends at origin 4
    // and has length 4.
    const qsizetype lastOrigin = origin.at(at + needle.size() - 1);
    const qsizetype lastWidth =
        (title.at(lastOrigin).isHighSurrogate() && lastOrigin + 1 < title.size()) ? 2 : 1;
    return HighlightRange{start, lastOrigin + lastWidth - start};
}

} // namespace osvara::chat::history
