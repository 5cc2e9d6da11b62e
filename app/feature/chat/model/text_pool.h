#pragma once
// TextPool: one shared string for each short text that many rows repeat (their conversation, row
// kind, durability, tool name, runtime epoch), so a long conversation holds each of them once
// instead of once per row. Strings are values: a pooled one reads and compares like any other.
// Bounded: longer texts are given back as they are; a full pool first lets go of the texts that
// only it still holds (the rows that had them are gone), and while it stays full new texts are
// given back as they are. Thread-safe.
#include "feature/chat/model/optional_text.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringView>
#include <optional>

namespace osvara::chat {

class TextPool {
public:
    static constexpr qsizetype maxTextLength = 64;
    static constexpr qsizetype maxTexts = 4096;

    // The pool's string equal to text (text itself, then pooled, when it is new).
    QString shared(const QString &text);
    std::optional<QString> shared(const std::optional<QString> &text);
    // The same as one node that every row holding the text shares.
    OptionalText shared(const OptionalText &text);

    qsizetype size() const;

    // The pool of the rows read from the backend's records.
    static TextPool &rows();

private:
    // The pooled text equal to text, pooled first when there is room (a copy the pool owns of
    // a text over data it does not own); an absent one when the pool is full.
    OptionalText pooled(const OptionalText &text);
    // Drops the texts no string or row outside the pool shares.
    void dropUnused();

    mutable QMutex _mutex;
    QHash<QStringView, OptionalText> _texts; // each key views its own node's text
    qsizetype _refusedSinceWalk = 0;
    qsizetype _walkAfter = 0; // the first time the pool is full it is walked at once
};

} // namespace osvara::chat
