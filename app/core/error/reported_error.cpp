#include "core/error/reported_error.h"

namespace osvara::core {

QString ReportedError::unqualifiedTypeName(const char *name)
{
    QString text = QString::fromLatin1(name);
    const qsizetype colons = text.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? text : text.mid(colons + 2);
}

} // namespace osvara::core
