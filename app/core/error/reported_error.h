#pragma once
// What an error report is made of: the error's type and message, its own report data when it is one of
// the reportable exception types, and its stack frames.
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <concepts>

namespace osvara::core {

// An exception type that carries report data of its own (QentAppException, SocketRequestException, ...).
template <typename E>
concept ReportableException = requires(const E &e)
{
    {
        e.sentryTags()
        } -> std::convertible_to<QList<QPair<QString, QString>>>;
    {
        e.sentryExtra()
        } -> std::convertible_to<QVariantMap>;
    {
        e.sentryFingerprint()
        } -> std::convertible_to<QStringList>;
    {
        e.toString()
        } -> std::convertible_to<QString>;
};

struct ReportedError {
    QString type; // "QentAppException", "std::runtime_error", ...
    QString message;
    bool reportable = false;
    QList<QPair<QString, QString>> tags; // reportable only
    QVariantMap extra;                   // reportable only
    QStringList fingerprint;             // reportable only; empty: grouped by the service
    QStringList stackTrace;              // frames, innermost first; may be empty

    // The report data of a reportable exception; the type defaults to its unqualified C++ name.
    template <ReportableException E>
    static ReportedError of(const E &error, const QStringList &stackTrace = {}, QString type = {})
    {
        ReportedError r;
        r.type = type.isEmpty() ? unqualifiedTypeName(QMetaType::fromType<E>().name()) : std::move(type);
        r.message = error.toString();
        r.reportable = true;
        r.tags = error.sentryTags();
        r.extra = error.sentryExtra();
        r.fingerprint = error.sentryFingerprint();
        r.stackTrace = stackTrace;
        return r;
    }

    // Any other error: type and message only.
    static ReportedError plain(QString type, QString message, QStringList stackTrace = {})
    {
        ReportedError r;
        r.type = std::move(type);
        r.message = std::move(message);
        r.stackTrace = std::move(stackTrace);
        return r;
    }

    static QString unqualifiedTypeName(const char *name);

    bool operator==(const ReportedError &) const = default;
};

// A framework (view) error: reported unthrottled, as a plain exception.
struct CrashDetails {
    QString exception;      // the error's description
    QString library;        // where it came from, e.g. "qml"
    QStringList stackTrace; // frames, innermost first, e.g. "qrc:/qt/qml/Osvara/Page.qml:12:5"

    bool operator==(const CrashDetails &) const = default;
};

} // namespace osvara::core
