/*
 * Builds the quoted strings, lists and fixed words that the debug texts of tokens and nodes are
 * put together from.
 */
#include "parser/debug_text.h"

using namespace Qt::StringLiterals;

namespace rillmark::debug {

QString quoted(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        // Just the double quote is escaped: a"b gives "a\"b", while backslashes and line breaks go
        // through as they are.
        if (c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

QString quoted(const std::optional<QString> &s)
{
    return s ? quoted(*s) : u"null"_s;
}

QString quotedList(const QStringList &items)
{
    QString out = u"["_s;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u", "_s;
        out += quoted(items[i]);
    }
    out += u']';
    return out;
}

QString boolText(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

} // namespace rillmark::debug
