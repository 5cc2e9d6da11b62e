/*
 * Turns a parsed table into text in two ways: one writer joins escaped cells with a separator for
 * TSV and CSV, the other writes a Markdown pipe table. Both pad the body rows, end each line with
 * a newline while building, and trim the white space at the end of the result.
 */
#include "render/table_export.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// Only lengthens: with a header of 3 cells, a row of 1 gains two empty ones, while a row of 5
// keeps its 5.
QStringList padRow(QStringList row, qsizetype length)
{
    while (row.size() < length)
        row << QString();
    return row;
}

QString trimEnd(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
}

QString escapeMd(QString cell)
{
    // Backslashes go first: done after the pipes, this would double the backslashes just added
    // there.
    cell.replace(u"\\"_s, u"\\\\"_s);
    cell.replace(u"|"_s, u"\\|"_s);
    return cell;
}

QString escapeTsv(QString cell)
{
    // A raw tab or line break would end the cell or the row, so each becomes a backslash and a
    // letter.
    cell.replace(u"\t"_s, u"\\t"_s);
    cell.replace(u"\n"_s, u"\\n"_s);
    cell.replace(u"\r"_s, u"\\r"_s);
    return cell;
}

QString escapeCsv(const QString &cell)
{
    if (!cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u','))
        return cell;
    QString quoted = cell;
    // Inner quotes are doubled before the outer ones go on: say "hi" becomes "say ""hi""".
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString separated(const TableNode &table, QChar separator,
                  const std::function<QString(const QString &)> &escape)
{
    QString out;
    auto line = [&](const QStringList &cells) {
        QStringList escaped;
        for (const QString &c : cells)
            escaped << escape(c);
        out += escaped.join(separator) + u'\n';
    };
    if (!table.headers().isEmpty())
        line(table.headers());
    // Without a header the padding length is 0, so the rows are written as they are.
    for (const QStringList &row : table.rows())
        line(padRow(row, table.headers().size()));
    return trimEnd(out);
}

} // namespace

QString tableDataToMarkdown(const TableNode &table)
{
    // Unlike the separated formats, a table without a header gives an empty string here, even if
    // it has rows.
    if (table.headers().isEmpty())
        return {};
    QString out;
    auto line = [&](const QStringList &cells) {
        QStringList escaped;
        for (const QString &c : cells)
            escaped << escapeMd(c);
        out += u"| "_s + escaped.join(u" | "_s) + u" |\n"_s;
    };
    line(table.headers());
    QStringList dashes;
    for (qsizetype i = 0; i < table.headers().size(); ++i)
        dashes << u"---"_s;
    out += u"| "_s + dashes.join(u" | "_s) + u" |\n"_s;
    for (const QStringList &row : table.rows())
        line(padRow(row, table.headers().size()));
    return trimEnd(out);
}

QString tableDataToTSV(const TableNode &table)
{
    return separated(table, u'\t', escapeTsv);
}

QString tableDataToCSV(const TableNode &table)
{
    return separated(table, u',', escapeCsv);
}

} // namespace rillmark
