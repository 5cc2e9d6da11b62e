/*
 * Words the summaries of an agent's work: durations, single activity lines, the one-line summary
 * of a finished section, and the icons beside them. Activity lines pass through safeActivityText,
 * which replaces empty texts and shell commands, before activeActivityText or
 * completedActivityText sets the tense. A section's rows are sorted into categories by the words
 * wordsOf collects, and completedSectionIcon reads the icon back from the summary's first label.
 * The labels in completedSectionSummary and the prefixes in completedSectionIcon must therefore
 * change together.
 */
#include "feature/chat/controller/timeline/work_summary_text.h"

#include "core/json/json_read.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

constexpr qint64 microsPerSecond = 1'000'000;

// toolName, the content metadata "toolName" and the text, those present, lower-cased.
QString wordsOf(const ChatMessage &row)
{
    QStringList parts;
    if (row.toolName)
        parts.append(row.toolName->toLower());
    if (const std::optional<QString> name = core::json::textForm(row.content.metadata.value(u"toolName"_s)))
        parts.append(name->toLower());
    parts.append(row.content.text.toLower());
    return parts.join(u' ');
}

// A case-sensitive substring test, so needles must be lower case to match the lowered text of
// wordsOf; "search" also finds "searching".
bool containsAny(const QString &text, std::initializer_list<QStringView> needles)
{
    for (QStringView needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

} // namespace

QString formatElapsedDuration(qint64 elapsedMilliseconds)
{
    // Anything under a second, or negative, shows as "1s". From an hour on the seconds are
    // dropped: 3,725,000 ms gives "1h 2m", while 125,000 ms gives "2m 5s".
    const qint64 s = std::max<qint64>(1, elapsedMilliseconds / 1000);
    if (s >= 3600)
        return QString::number(s / 3600) % u"h "_s % QString::number((s % 3600) / 60) % u'm';
    if (s < 60)
        return QString::number(s) % u's';
    return QString::number(s / 60) % u"m "_s % QString::number(s % 60) % u's';
}

QString formatWorkDuration(const std::optional<ChatDateTime> &startedAt,
                           const std::optional<ChatDateTime> &endedAt)
{
    // A missing end or one before the start has no usable length, so the wording stays vague
    // instead of showing a negative number.
    if (!startedAt || !endedAt || endedAt->microsecondsSinceEpoch < startedAt->microsecondsSinceEpoch)
        return u"a moment"_s;
    const qint64 seconds =
        (endedAt->microsecondsSinceEpoch - startedAt->microsecondsSinceEpoch) / microsPerSecond;
    // Unlike formatElapsedDuration this has no hour form: 3725 seconds give "62m 5s".
    if (seconds >= 60)
        return QString::number(seconds / 60) % u"m "_s % QString::number(seconds % 60) % u's';
    if (seconds >= 1)
        return QString::number(seconds) % u's';
    return u"a moment"_s;
}

QString workHeaderText(bool active, const QString &durationText)
{
    return (active ? u"Working for "_s : u"Worked for "_s) % durationText;
}

qint64 nextElapsedClock(qint64 clockMilliseconds, qint64 nowMilliseconds)
{
    // The clock moves on by at least one second per call, even if the real time lags or jumps
    // back. Example: from 5000 with now at 5400 it gives 6000; with now at 7200 it gives 7200.
    return std::max(nowMilliseconds, clockMilliseconds + 1000);
}

QString formatToolDuration(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return QString::number(milliseconds) % u"ms"_s;
    const double seconds = double(milliseconds) / 1000.0;
    // Ten seconds or more are rounded to whole seconds, shorter times keep one decimal: 950 gives
    // "950ms", 9500 gives "9.5s" and 12,600 gives "13s".
    if (seconds >= 10)
        return QString::number(std::llround(seconds)) % u's';
    return QString::number(seconds, 'f', 1) % u's';
}

std::optional<qint64> parseDurationMs(const ChatMessage &row)
{
    const core::JsonValue value = row.content.metadata.value(u"durationMs"_s);
    // An integer is taken as it is; another value goes through its text form, and one that does
    // not parse gives no duration. The sign and size are not checked here.
    if (value.isInteger())
        return value.toInteger();
    const std::optional<QString> text = core::json::textForm(value);
    return text ? core::json::parseIntegerText(*text) : std::nullopt;
}

QString stripTrailingDuration(const QString &text)
{
    // White space must come before the number, so "Read file 1.2s" becomes "Read file" while a
    // name ending in "v2s" stays whole.
    static const QRegularExpression duration(u"\\s+\\d+(?:\\.\\d+)?(?:ms|s)\\s*$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    return QString(text).remove(duration).trimmed();
}

QString safeActivityText(const ChatMessage &row, bool active)
{
    static const QRegularExpression command(u"\\b(?:msb\\s+exec|runtime-[a-z0-9-]+|(?:ba|z)?sh\\s+-lc)\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    QString text = row.content.text.simplified();
    // A text that shows a shell or runtime command is replaced as a whole, not cut: "bash -lc
    // make" becomes "Ran a project task" for finished work.
    if (text.isEmpty() || command.match(text).hasMatch())
        return active ? u"Running a project task"_s : u"Ran a project task"_s;
    return text;
}

QString activeActivityText(const ChatMessage &row)
{
    static const QRegularExpression trailing(u"[.!?\u2026]+$"_s);
    // End punctuation goes first so that it does not stand before the added ellipsis: "Searching
    // the web..." ends in a single ellipsis character.
    QString text = safeActivityText(row, true).remove(trailing).trimmed();
    // The text was not empty before the stripping, but one made only of punctuation is empty now.
    if (text.isEmpty())
        text = u"Working on the project"_s;
    return text % u'\u2026';
}

QString completedActivityText(const ChatMessage &row)
{
    static const QRegularExpression trailing(u"\\s*[.!?\u2026]+$"_s);
    static const QRegularExpression finished(u"^finished\\s+(reading|searching|updating|running|listing|"
                                             u"writing|checking|building|opening|inspecting)"
                                             u"\\s*(.*)$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    // The keys must cover every verb in the pattern above, since the lookup gives an empty string
    // for a missing one and the line would lose its verb.
    static const QHash<QString, QString> past = {
        {u"reading"_s, u"Read"_s},        {u"searching"_s, u"Searched"_s}, {u"updating"_s, u"Updated"_s},
        {u"running"_s, u"Ran"_s},         {u"listing"_s, u"Listed"_s},     {u"writing"_s, u"Wrote"_s},
        {u"checking"_s, u"Checked"_s},    {u"building"_s, u"Built"_s},     {u"opening"_s, u"Opened"_s},
        {u"inspecting"_s, u"Inspected"_s}};
    QString text = safeActivityText(row, false).remove(trailing).trimmed();
    const QRegularExpressionMatch match = finished.match(text);
    // Texts that do not start with "finished" and a listed verb keep their wording, without the
    // end punctuation.
    if (!match.hasMatch())
        return text;
    // Example: "Finished reading config.json." gives the verb "Read" and the rest "config.json",
    // so "Read config.json"; "finished reading" alone gives "Read".
    const QString verb = past.value(match.captured(1).toLower());
    const QString rest = match.captured(2).trimmed();
    return rest.isEmpty() ? verb : verb % u' ' % rest;
}

// Marks every category that at least one row's words meet, then lists the labels in table order,
// not in the order the work happened. A row can meet several categories, and a category counts
// once however many rows meet it.
QString completedSectionSummary(const QList<ChatMessage> &rows)
{
    struct Category {
        QString label;
        QSet<QString> words;
    };
    // The order here decides which three labels are shown and which one comes first and so picks
    // the icon.
    static const QList<Category> categories = {
        {u"edited files"_s,
         {u"write"_s, u"writing"_s, u"wrote"_s, u"written"_s, u"update"_s, u"updating"_s, u"updated"_s,
          u"edit"_s, u"editing"_s, u"edited"_s, u"create"_s, u"creating"_s, u"created"_s}},
        {u"read files"_s,
         {u"read"_s, u"reading"_s, u"open"_s, u"opening"_s, u"opened"_s, u"view"_s, u"viewing"_s,
          u"viewed"_s}},
        {u"searched"_s,
         {u"search"_s, u"searching"_s, u"searched"_s, u"grep"_s, u"find"_s, u"finding"_s, u"found"_s,
          u"inspect"_s, u"inspecting"_s, u"inspected"_s}},
        {u"ran checks"_s,
         {u"test"_s, u"testing"_s, u"tested"_s, u"check"_s, u"checking"_s, u"checked"_s, u"verify"_s,
          u"verifying"_s, u"verified"_s, u"lint"_s, u"linting"_s, u"analyse"_s, u"analyze"_s, u"analysing"_s,
          u"analyzing"_s, u"analysed"_s, u"analyzed"_s}},
        {u"listed files"_s, {u"list"_s, u"listing"_s, u"listed"_s}},
        {u"ran commands"_s,
         {u"run"_s, u"running"_s, u"ran"_s, u"command"_s, u"commands"_s, u"task"_s, u"exec"_s}},
        {u"browsed online"_s,
         {u"browse"_s, u"browsing"_s, u"browsed"_s, u"browser"_s, u"online"_s, u"web"_s}},
    };
    // Whole words are compared, not parts of words. An underscore counts as a word character, so
    // "read_file" is one word while "read-file" gives "read" and "file".
    static const QRegularExpression nonWord(u"[^\\w]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QList<bool> met(categories.size(), false);
    for (const ChatMessage &row : rows) {
        const QStringList list = wordsOf(row).split(nonWord, Qt::SkipEmptyParts);
        const QSet<QString> words(list.cbegin(), list.cend());
        for (qsizetype c = 0; c < categories.size(); ++c) {
            if (!met.at(c) && words.intersects(categories.at(c).words))
                met[c] = true;
        }
    }
    QStringList labels;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        if (met.at(c))
            labels.append(categories.at(c).label);
    }
    if (labels.isEmpty())
        return u"Completed tool activity"_s;
    // At least one label exists here, so the first character can be raised. Example: edits, reads,
    // searches and checks give "Edited files, read files, searched, and more".
    QString summary = labels.mid(0, 3).join(u", "_s);
    summary[0] = summary.at(0).toUpper();
    if (labels.size() > 3)
        summary += u", and more"_s;
    return summary;
}

ActivityIcon completedSectionIcon(const QString &summary)
{
    // Lowered again because the summary starts with a capital. Only the first label counts; "Ran
    // commands" and "Completed tool activity" match no prefix and get the command icon.
    const QString s = summary.toLower();
    if (s.startsWith(u"edited files"_s))
        return ActivityIcon::pencil;
    if (s.startsWith(u"read files"_s))
        return ActivityIcon::book;
    if (s.startsWith(u"searched"_s))
        return ActivityIcon::magnifier;
    if (s.startsWith(u"ran checks"_s))
        return ActivityIcon::checkCircle;
    if (s.startsWith(u"listed files"_s))
        return ActivityIcon::folder;
    if (s.startsWith(u"browsed online"_s))
        return ActivityIcon::globe;
    return ActivityIcon::command;
}

ActivityIcon activityIconOf(const ChatMessage &row)
{
    static const QHash<QString, ActivityIcon> named = {
        {u"build"_s, ActivityIcon::hammer},         {u"check"_s, ActivityIcon::checkCircle},
        {u"test"_s, ActivityIcon::command},         {u"search"_s, ActivityIcon::magnifier},
        {u"folder"_s, ActivityIcon::folder},        {u"document"_s, ActivityIcon::document},
        {u"publish"_s, ActivityIcon::uploadCircle}, {u"send"_s, ActivityIcon::paperPlane},
        {u"command"_s, ActivityIcon::command}};
    // An icon named in the metadata wins over the guess from words. Names must match the table's
    // lower-case spelling; an unknown one falls through to the word tests.
    const QString value = core::json::textOrEmpty(row.content.metadata.value(u"activityIcon"_s)).trimmed();
    if (const auto it = named.constFind(value); it != named.cend())
        return *it;
    const QString words = wordsOf(row);
    // The tests run in order and the first hit decides: "search the folder" gives the magnifier
    // because the search words are tried before "folder".
    if (containsAny(words, {u"read", u"open file"}))
        return ActivityIcon::book;
    if (containsAny(words, {u"search", u"grep", u"find", u"inspect"}))
        return ActivityIcon::magnifier;
    if (containsAny(words, {u"update", u"write", u"edit"}))
        return ActivityIcon::document;
    if (containsAny(words, {u"list", u"folder"}))
        return ActivityIcon::folder;
    if (containsAny(words, {u"web", u"browser"}))
        return ActivityIcon::globe;
    return ActivityIcon::command;
}

} // namespace osvara::chat
