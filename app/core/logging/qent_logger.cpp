/*
 * Gives each logger name one QLoggingCategory, called "osvara." plus the name, from a table that
 * lasts for the whole process. load() finds or creates the category, and the logger keeps a plain
 * pointer to it that its write methods hand to Qt's category macros.
 */
#include "core/logging/qent_logger.h"

#include <QHash>
#include <QMutex>
#include <memory>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// QLoggingCategory keeps the name's pointer and makes no copy, so the bytes must live as long as
// the category.
struct CategoryEntry {
    QByteArray name; // owns the text the category points at
    std::unique_ptr<QLoggingCategory> category;
};

const QLoggingCategory *categoryFor(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<CategoryEntry>> categories;
    // Held over both lookup and insert, so threads asking for one new name share a category.
    QMutexLocker lock(&mutex);
    auto it = categories.find(name);
    if (it != categories.end())
        return (*it)->category.get();
    auto entry = std::make_shared<CategoryEntry>();
    entry->name = "osvara." + name.toUtf8();
#ifdef NDEBUG
    // Release builds write none of the lines.
    entry->category = std::make_unique<QLoggingCategory>(entry->name.constData(), QtFatalMsg);
#else
    entry->category = std::make_unique<QLoggingCategory>(entry->name.constData(), QtDebugMsg);
#endif
    // Stays valid after a rehash, which moves the shared pointers only; entries are not removed.
    const QLoggingCategory *result = entry->category.get();
    categories.insert(name, entry);
    return result;
}

} // namespace

QentLogger QentLogger::load(const QString &name)
{
    return QentLogger(name, categoryFor(name));
}

void QentLogger::debug(const QString &message) const
{
    qCDebug((*_category)).noquote() << message;
}

void QentLogger::info(const QString &message) const
{
    qCInfo((*_category)).noquote() << message;
}

void QentLogger::warning(const QString &message) const
{
    qCWarning((*_category)).noquote() << message;
}

void QentLogger::error(const QString &message) const
{
    qCCritical((*_category)).noquote() << message;
}

} // namespace osvara::core
