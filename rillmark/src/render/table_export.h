#pragma once

#include "parser/ast_node.h"

#include <QString>

// A table as Markdown, CSV or TSV text for the clipboard; every row is padded to the header's length.
namespace rillmark {

QString tableDataToMarkdown(const TableNode &table);
QString tableDataToTSV(const TableNode &table);
QString tableDataToCSV(const TableNode &table);

} // namespace rillmark
