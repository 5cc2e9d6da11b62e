#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Pieces of the debug text forms of tokens and nodes.
namespace rillmark::debug {

// A string in double quotes, inner double quotes escaped by a backslash.
QString quoted(const QString &s);
// A quoted string, or null when absent.
QString quoted(const std::optional<QString> &s);
// ["a", "b"]
QString quotedList(const QStringList &items);
QString boolText(bool b);

} // namespace rillmark::debug
