#pragma once

#include "parser/ast_node.h"

namespace rillmark {

// Whether two trees hold the same nodes: kind, id, closed flag and every field a node holds, its
// children in order. Reads both trees in place, without building their debug text.
bool sameTree(const AstNode &a, const AstNode &b);

} // namespace rillmark
