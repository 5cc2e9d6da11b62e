/*
 * Pure helpers for placing a transcript in text and turning microphone levels into bar heights.
 */
#include "feature/chat/controller/dictation/dictation_text.h"

#include <algorithm>
#include <cmath>

namespace osvara::chat {

DictationInsertion insertDictationTranscript(const QString &text, int offset, const QString &transcript)
{
    // For "Hi there" at offset 2 with "all", the lead is a blank and the tail is empty, giving "Hi
    // all there" and caret 6.
    const int at = std::clamp(offset, 0, int(text.size()));
    const QString before = text.left(at);
    const QString after = text.mid(at);
    const QString lead = !before.isEmpty() && !before.back().isSpace() ? QStringLiteral(" ") : QString();
    const QString tail = !after.isEmpty() && !after.front().isSpace() ? QStringLiteral(" ") : QString();
    const QString inserted = lead + transcript.trimmed() + tail;
    return {before + inserted + after, at + int(inserted.size())};
}

double normalizeDictationAmplitude(double dbfs)
{
    if (!std::isfinite(dbfs) || dbfs <= -50)
        return 0.0;
    if (dbfs >= -8)
        return 1.0;
    // Maps the 42 dB between -50 and -8 to 0..1, and the exponent then lowers the middle: -29
    // gives 0.5 and then about 0.29.
    const double t = std::clamp((dbfs + 50) / 42, 0.0, 1.0);
    return t >= 1.0 ? 1.0 : std::pow(t, 1.8);
}

QList<double> visibleDictationLevels(const QList<double> &levels, int count)
{
    if (count < 1)
        return {};
    QList<double> out = levels.size() > count ? levels.mid(levels.size() - count) : levels;
    while (out.size() < count)
        out.prepend(0.0);
    return out;
}

} // namespace osvara::chat
