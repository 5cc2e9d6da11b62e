#include "demo/memory_probe.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace osvara::demo {

namespace {

// A field of /proc/self/status in megabytes; 0 where the file or the field is missing.
double statusMegabytes(const QList<QByteArray> &lines, const QByteArray &field)
{
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

constexpr double kMb = 1024.0 * 1024.0;

} // namespace

MemorySample MemorySample::now()
{
    MemorySample sample;
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        sample.residentMb = statusMegabytes(lines, "VmRSS");
        sample.peakResidentMb = statusMegabytes(lines, "VmHWM");
    }
    // The rest of the resident pages are files' (the libraries, fonts, the JavaScript heap's memfd).
    QFile rollup(u"/proc/self/smaps_rollup"_s);
    if (rollup.open(QIODevice::ReadOnly))
        sample.anonymousMb = statusMegabytes(rollup.readAll().split('\n'), "Anonymous");
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own (hblkhd) and count as in use and held.
    sample.heapMb = double(info.uordblks + info.hblkhd) / kMb;
    sample.heapHeldMb = double(info.arena + info.hblkhd) / kMb;
    sample.heapTopFreeMb = double(info.keepcost) / kMb;
    return sample;
}

QString MemorySample::describe() const
{
    return u"resident %1 MB (peak %2 MB, %3 MB anonymous), heap %4 MB in use of %5 MB held (%6 MB free at its top)"_s
        .arg(residentMb, 0, 'f', 1)
        .arg(peakResidentMb, 0, 'f', 1)
        .arg(anonymousMb, 0, 'f', 1)
        .arg(heapMb, 0, 'f', 1)
        .arg(heapHeldMb, 0, 'f', 1)
        .arg(heapTopFreeMb, 0, 'f', 1);
}

} // namespace osvara::demo
