#pragma once

#include "parser/shared_blocks.h"

#include <QStringList>

namespace rillmark {

// A table's body rows, shared between copies of the table in blocks.
using TableRows = SharedBlocks<QStringList>;

} // namespace rillmark
