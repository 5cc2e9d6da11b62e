#pragma once

#include <QString>

namespace rillmark {

// The alignment of a table column, from its delimiter cell.
enum class TableAlignment { none, left, center, right };

inline QString toDebugString(TableAlignment a)
{
    switch (a) {
    case TableAlignment::left:
        return QStringLiteral("left");
    case TableAlignment::center:
        return QStringLiteral("center");
    case TableAlignment::right:
        return QStringLiteral("right");
    case TableAlignment::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace rillmark
