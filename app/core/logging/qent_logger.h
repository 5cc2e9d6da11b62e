#pragma once
// Named loggers on QLoggingCategory ("osvara.<Name>"). Release builds discard every line.
#include <QLoggingCategory>
#include <QString>

namespace osvara::core {

class QentLogger {
public:
    // A logger under the given name (a service, repository or controller name).
    static QentLogger load(const QString &name);

    void debug(const QString &message) const;
    void info(const QString &message) const;
    void warning(const QString &message) const;
    void error(const QString &message) const;

    const QString &name() const { return _name; }
    const QLoggingCategory &category() const { return *_category; }

private:
    QentLogger(QString name, const QLoggingCategory *category) : _name(std::move(name)), _category(category)
    {}
    QString _name;
    const QLoggingCategory *_category;
};

} // namespace osvara::core
