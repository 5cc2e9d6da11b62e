#pragma once
// Whether two block trees would be drawn alike: same kinds, ids, closed flags and content throughout
// (a block of the completed parse against the streamed block it replaces).
#include "parser/ast_node.h"

namespace rillmark {

bool sameContent(const AstNode &a, const AstNode &b);

} // namespace rillmark
