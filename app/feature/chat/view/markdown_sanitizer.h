#pragma once
// Cleans a growing answer line by line: lines that ended before the last call keep their cleaned
// form, so a chunk costs work for its own lines, not for the whole answer. The result always equals
// sanitizeMarkdownText of the whole text, and is the given text itself (shared, not copied) while
// cleaning changes none of its lines.
#include <QString>

namespace osvara::chat {

class MarkdownSanitizer {
public:
    // The cleaned text; reuses the cleaned complete lines when text extends the previous text.
    QString clean(const QString &text, bool streaming);
    void reset();

    // One line outside or inside a fence, cleaned; fence is the state before the line and after it.
    static QString cleanLine(QStringView line, bool &fence, bool sparedLastLine);

private:
    QString _raw;          // the last text given: its first _kept units are the complete lines cleaned so far
    qsizetype _kept = 0;   // those lines' length, each with its newline
    QString _cleaned;      // those lines as cleaned, kept only once one of them changed
    bool _changed = false; // a kept line's cleaned form differs from it
    bool _fence = false;   // inside a fence after them
};

} // namespace osvara::chat
