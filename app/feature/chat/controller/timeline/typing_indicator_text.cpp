/*
 * Builds the texts of the working indicator from a clock value and an activity label.
 * rotatedVerbSequence turns the fixed verb list so that it starts at a place picked by the clock,
 * normalizedTypingHint cleans the label or rejects it as too general, and composeTypingLabel joins
 * one verb with the hint. The functions keep no state between calls besides constant tables built
 * on first use.
 */
#include "feature/chat/controller/timeline/typing_indicator_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::chat {

// The list is built once and lives until the program ends, so the reference stays valid. Its order
// matters, since the rotation walks it from entry to entry.
const QStringList &typingVerbs()
{
    static const QStringList verbs{
        u"Accomplishing"_s, u"Actioning"_s,    u"Actualizing"_s,   u"Architecting"_s,   u"Brewing"_s,
        u"Calculating"_s,   u"Cascading"_s,    u"Cerebrating"_s,   u"Choreographing"_s, u"Coalescing"_s,
        u"Cogitating"_s,    u"Composing"_s,    u"Computing"_s,     u"Concocting"_s,     u"Considering"_s,
        u"Contemplating"_s, u"Crafting"_s,     u"Creating"_s,      u"Crunching"_s,      u"Cultivating"_s,
        u"Deciphering"_s,   u"Deliberating"_s, u"Determining"_s,   u"Doing"_s,          u"Elucidating"_s,
        u"Envisioning"_s,   u"Flowing"_s,      u"Forging"_s,       u"Forming"_s,        u"Generating"_s,
        u"Harmonizing"_s,   u"Hashing"_s,      u"Herding"_s,       u"Ideating"_s,       u"Imagining"_s,
        u"Improvising"_s,   u"Inferring"_s,    u"Infusing"_s,      u"Manifesting"_s,    u"Mulling"_s,
        u"Mustering"_s,     u"Musing"_s,       u"Orchestrating"_s, u"Percolating"_s,    u"Perusing"_s,
        u"Pondering"_s,     u"Processing"_s,   u"Puzzling"_s,      u"Ruminating"_s,     u"Scurrying"_s,
        u"Sketching"_s,     u"Spinning"_s,     u"Stewing"_s,       u"Swirling"_s,       u"Synthesizing"_s,
        u"Tempering"_s,     u"Thinking"_s,     u"Tinkering"_s,     u"Transfiguring"_s,  u"Transmuting"_s,
        u"Unravelling"_s,   u"Vibing"_s,       u"Wandering"_s,     u"Warping"_s,        u"Whirring"_s,
        u"Whisking"_s,      u"Working"_s,      u"Wrangling"_s,     u"Zigzagging"_s,
    };
    return verbs;
}

QStringList rotatedVerbSequence(qint64 nowMicroseconds)
{
    const QStringList &verbs = typingVerbs();
    const qsizetype n = verbs.size();
    // The second modulo keeps the offset in range for a negative clock, where % gives a negative
    // remainder. With 69 verbs, 70 gives 1 and -1 gives 68.
    const qsizetype offset = qsizetype(((nowMicroseconds % n) + n) % n);
    QStringList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(verbs.at((offset + i) % n));
    return out;
}

QString normalizedTypingHint(const QString &activityLabel)
{
    static const QRegularExpression space(u"\\s+"_s);
    static const QRegularExpression trailingDots(u"[.]{2,}$"_s);
    static const QStringList generic{u"working"_s,
                                     u"working..."_s,
                                     u"thinking"_s,
                                     u"thinking..."_s,
                                     u"osvara is thinking..."_s,
                                     u"osvara is responding..."_s,
                                     u"approval required"_s};
    QString hint = QString(activityLabel).replace(space, u" "_s).trimmed();
    // The comparison runs after the white space is collapsed but before the dots are stripped,
    // which is why the list holds spellings with and without "...".
    if (hint.isEmpty() || generic.contains(hint.toLower()))
        return {};
    // Example: "Searching  the web..." arrives here with one space and leaves as "Searching the
    // web". A single full stop at the end stays.
    hint = hint.remove(trailingDots).trimmed();
    // 69 characters and three dots make 72, so a cut hint never exceeds the limit. Trimming first
    // avoids a space before the dots.
    if (hint.size() > 72)
        hint = hint.left(69).trimmed() + u"..."_s;
    return hint;
}

QString composeTypingLabel(const QString &verb, const QString &hint)
{
    if (hint.isEmpty())
        return verb + u"..."_s;
    return verb + u"... "_s + hint;
}

} // namespace osvara::chat
