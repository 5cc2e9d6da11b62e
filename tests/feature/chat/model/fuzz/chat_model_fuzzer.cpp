// libFuzzer entry: random bytes as JSON through every chat record reader and writer.
#include "read_all_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!osvara::chat::fuzz::readAllRecords(text))
        std::abort();
    return 0;
}
