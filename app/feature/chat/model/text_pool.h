#pragma once
// TextPool: one shared string for each short text that many rows repeat (their conversation, row
// kind, durability, tool name, runtime epoch), so a long conversation holds each of them once
// instead of once per row. Strings are values: a pooled one reads and compares like any other.
// Bounded: longer texts, and new texts once the pool is full, are given back as they are.
// Thread-safe.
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
    mutable QMutex _mutex;
    QSet<QString> _texts;
};

} // namespace osvara::chat
