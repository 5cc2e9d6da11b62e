#pragma once
// JSON decoding that moves large texts (51,200 characters or more) to a background worker.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QJsonValue>
#include <QString>

namespace osvara::core {

inline constexpr qsizetype kBackgroundDecodeThreshold = 51200;

// Decodes any JSON value (object, array, text, number, true, false, null); a text that is not
// JSON gives the decoder's error message.
Future<Expected<QJsonValue, QString>> decodeJson(const QString &text);

// The same decoding, synchronously on the calling thread.
Expected<QJsonValue, QString> decodeJsonNow(const QString &text);

// How many decodes ran on the background worker so far (observability for tests).
int backgroundDecodeCount();

} // namespace osvara::core
