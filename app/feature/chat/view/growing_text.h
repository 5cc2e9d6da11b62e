#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>

namespace osvara::chat {

// Whether text begins with the first `length` units of previous. A growing answer handed on as a
// longer string over the same buffer (read in place, never written while shared) begins with them at
// no cost; any other text is compared from the end of that part first, where an edit of a streamed
// answer or a new answer in its place differs soonest.
inline bool beginsWithPrefixOf(const QString &text, const QString &previous, qsizetype length)
{
    length = std::clamp<qsizetype>(length, 0, previous.size());
    if (text.size() < length)
        return false;
    if (length == 0 || text.constData() == previous.constData())
        return true;
    constexpr qsizetype kTail = 256;
    const qsizetype tail = std::min(length, kTail);
    const QStringView before(previous);
    const QStringView now(text);
    return now.sliced(length - tail, tail) == before.sliced(length - tail, tail) &&
           now.first(length - tail) == before.first(length - tail);
}

// Whether text begins with all of previous.
inline bool extendsText(const QString &text, const QString &previous)
{
    return beginsWithPrefixOf(text, previous, previous.size());
}

} // namespace osvara::chat
