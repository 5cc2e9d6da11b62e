/*
 * Parses JSON texts, at once for short ones and on a thread-pool worker for long ones. Both paths
 * share one decoder, and an atomic counter records the texts handed to the worker.
 */
#include "core/storage/json_decode.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>
#include <atomic>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {
std::atomic<int> backgroundDecodes{0};
} // namespace

Expected<QJsonValue, QString> decodeJsonNow(const QString &text)
{
    // Wrapping in an array lets scalars ("a", 3, true, null) decode as well.
    QJsonParseError error;
    const QByteArray wrapped = "[" + text.toUtf8() + "]";
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The text 1,2 becomes [1,2], which parses but has two elements, and an empty text becomes []
    // with none; the size check turns both into the fixed message.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return unexpected(error.error != QJsonParseError::NoError ? error.errorString()
                                                                  : u"Invalid JSON text"_s);
    return doc.array().at(0);
}

Future<Expected<QJsonValue, QString>> decodeJson(const QString &text)
{
    using Result = Expected<QJsonValue, QString>;
    if (text.size() < kBackgroundDecodeThreshold)
        return Future<Result>::ready(decodeJsonNow(text));
    // The continuation below runs in the application object's thread, so the promise is resolved
    // there and not on the worker.
    Promise<Result> promise;
    ++backgroundDecodes;
    // The worker receives only the text and returns only the decoded value.
    QtConcurrent::run([text]() {
        return decodeJsonNow(text);
    }).then(QCoreApplication::instance(), [promise](Result result) { promise.resolve(std::move(result)); });
    return promise.future();
}

int backgroundDecodeCount()
{
    return backgroundDecodes.load();
}

} // namespace osvara::core
