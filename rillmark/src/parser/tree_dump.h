#pragma once

#include "parser/ast_node.h"

#include <QString>

namespace rillmark {

// The tree's debug text: one node per line in its debug form, children indented by two spaces,
// " [open]" after every node that is not closed; code lines, table headers, alignments and rows
// follow their node. Newlines and carriage returns inside quoted text print as \n and \r.
QString dumpTree(const AstNode &root);

} // namespace rillmark
