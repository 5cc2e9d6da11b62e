#pragma once
// Feeds one JSON text to every chat record reader and writer; shared by the libFuzzer target
// and the corpus replay test.
#include <QByteArray>

namespace osvara::chat::fuzz {

// Never throws or crashes on any input; returns false only when a written record fails to
// read back as JSON (an invariant break the caller reports).
bool readAllRecords(const QByteArray &text);

} // namespace osvara::chat::fuzz
