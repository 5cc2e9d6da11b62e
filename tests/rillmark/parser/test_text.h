#pragma once

#include "parser/block_token.h"
#include "parser/inline_token.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Debug forms of token lists, one token per line, for readable comparisons.
namespace rillmark::test {

inline QString join(const BlockTokens &tokens)
{
    QStringList lines;
    for (const BlockToken &t : tokens)
        lines.append(toDebugString(t));
    return lines.join(u'\n');
}

inline QString join(const InlineTokens &tokens)
{
    QStringList lines;
    for (const InlineToken &t : tokens)
        lines.append(toDebugString(t));
    return lines.join(u'\n');
}

} // namespace rillmark::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}
QT_END_NAMESPACE
