/*
 * Picks the first line that carries words, swaps its backslash escapes for placeholders, strips
 * block markers from the front and inline markers throughout, then puts the escaped characters
 * back. The order matters: restored earlier, an escaped star would be removed as emphasis.
 */
#include "feature/chat/runtime/activity_label_text.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Matches lines such as "```cpp", "|---|:--:|" and "* * *". Only the fence line itself is skipped,
// so the first line of code inside it can become the label. The \\3 refers to the third group of
// the whole pattern and shifts if a group is added before it.
bool isStructuralLine(const QString &line)
{
    // code fences, table separators and thematic breaks carry no words
    static const QRegularExpression structural(
        u"^\\s*(`{3,}|~{3,}).*$|^\\s*\\|?\\s*:?-{2,}:?\\s*(\\|\\s*:?-{2,}:?\\s*)*\\|?\\s*$|^\\s*([-*_])(\\s*\\3){2,}\\s*$"_s);
    return structural.match(line).hasMatch();
}

} // namespace

QString activityLabelText(const QString &markdown)
{
    QString line;
    for (const QString &candidate : markdown.split(u'\n')) {
        if (candidate.trimmed().isEmpty() || isStructuralLine(candidate))
            continue;
        line = candidate;
        break;
    }
    if (line.isEmpty())
        return {};
    // escaped characters stay literal: set aside before the markers go
    static const QRegularExpression escaped(u"\\\\([\\\\`*_{}\\[\\]()#+\\-.!|>~])"_s);
    QStringList literals;
    QString text;
    qsizetype last = 0;
    for (auto it = escaped.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        text += line.mid(last, m.capturedStart() - last);
        // Each escape becomes its own private-use character, U+E000 plus its index, which none of
        // the marker patterns names.
        text += QChar(0xE000 + int(literals.size()));
        literals << m.captured(1);
        last = m.capturedEnd();
    }
    text += line.mid(last);

    static const QRegularExpression blockMarkers(
        u"^\\s{0,3}(?:#{1,6}\\s+|>\\s?|(?:[-*+]|\\d{1,9}[.)])\\s+(?:\\[[ xX]\\]\\s+)?)"_s);
    // Block markers nest, so they are peeled one at a time: "> - [ ] ## Buy" loses "> ", then "- [
    // ] ", then "## ".
    while (true) {
        const auto m = blockMarkers.match(text);
        if (!m.hasMatch() || m.capturedLength() == 0)
            break;
        text.remove(0, m.capturedLength());
    }
    static const QRegularExpression closingHashes(u"\\s+#+\\s*$"_s);
    static const QRegularExpression image(u"!\\[([^\\]]*)\\]\\([^)]*\\)"_s);
    static const QRegularExpression link(u"\\[([^\\]]*)\\]\\([^)]*\\)"_s);
    static const QRegularExpression autolink(u"<((?:https?|mailto):[^>\\s]+)>"_s);
    static const QRegularExpression pipes(u"\\s*\\|\\s*"_s);
    static const QRegularExpression strongOrStrike(u"\\*{1,3}(?=\\S)|(?<=\\S)\\*{1,3}|~~|`+"_s);
    static const QRegularExpression underscores(u"(?<![\\p{L}\\p{N}])_+|_+(?![\\p{L}\\p{N}])"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    text.replace(closingHashes, QString());
    // Images go before links, since the link pattern would also match inside "![alt](url)" and
    // leave the "!" behind.
    text.replace(image, u"\\1"_s);
    text.replace(link, u"\\1"_s);
    text.replace(autolink, u"\\1"_s);
    text.replace(pipes, u" "_s);
    text.replace(strongOrStrike, QString());
    // Underscores go only at the edge of a word: "_word_" becomes "word", "snake_case" stays.
    text.replace(underscores, QString());
    for (qsizetype i = 0; i < literals.size(); ++i)
        text.replace(QChar(0xE000 + int(i)), literals.at(i));
    text.replace(blanks, u" "_s);
    return text.trimmed();
}

} // namespace osvara::chat
