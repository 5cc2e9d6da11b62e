#pragma once
// TextPool: one shared string for each short text that many rows repeat (their conversation, row
// kind, durability, tool name, runtime epoch), so a long conversation holds each of them once
// instead of once per row. Strings are values: a pooled one reads and compares like any other.
// Bounded: longer texts are given back as they are; a full pool first lets go of the texts that
// only it still holds (the rows that had them are gone), and while it stays full new texts are
// given back as they are. Thread-safe.
#include <QMutex>
#include <QSet>
#include <QString>
#include <optional>

namespace osvara::chat {

class TextPool {
public:
    static constexpr qsizetype maxTextLength = 64;
    static constexpr qsizetype maxTexts = 4096;

    // The pool's string equal to text (text itself, then pooled, when it is new).
    QString shared(const QString &text);
    std::optional<QString> shared(const std::optional<QString> &text);

    qsizetype size() const;

    // The pool of the rows read from the backend's records.
    static TextPool &rows();

private:
    // Drops the texts no string outside the pool shares.
    void dropUnused();

    mutable QMutex _mutex;
    QSet<QString> _texts;
    qsizetype _refusedSinceWalk = 0;
    qsizetype _walkAfter = 0; // the first time the pool is full it is walked at once
};

} // namespace osvara::chat
