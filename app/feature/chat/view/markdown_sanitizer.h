#pragma once
// Cleans a growing answer line by line: lines that ended before the last call keep their cleaned
// form, so a chunk costs work for its own lines, not for the whole answer. The result always equals
// sanitizeMarkdownText of the whole text.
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
    QString _raw;             // the text last given; its first _rawLength units are the complete
    qsizetype _rawLength = 0; // lines (each with its newline) cleaned so far
    QString _cleaned;         // and those lines as cleaned
    bool _fence = false;      // inside a fence after them
};

} // namespace osvara::chat
