/*
 * Keeps two positions in step, the device's own and the file's at offset plus that position, so a
 * reader sees a body that runs from 0 to the range's length. openRange has to succeed before the
 * first read.
 */
#include "feature/chat/model/upload/file_range_device.h"

#include <algorithm>

namespace osvara::chat {

FileRangeDevice::FileRangeDevice(const QString &path, qint64 offset, qint64 length, QObject *parent)
    : QIODevice(parent), _file(path), _offset(offset), _length(length)
{}

bool FileRangeDevice::openRange()
{
    if (!_file.open(QIODevice::ReadOnly))
        return false;
    if (_offset < 0 || _length < 0 || _file.size() < _offset + _length || !_file.seek(_offset)) {
        _file.close();
        return false;
    }
    return QIODevice::open(QIODevice::ReadOnly);
}

bool FileRangeDevice::seek(qint64 pos)
{
    if (pos < 0 || pos > _length || !_file.seek(_offset + pos))
        return false;
    return QIODevice::seek(pos);
}

void FileRangeDevice::close()
{
    _file.close();
    QIODevice::close();
}

qint64 FileRangeDevice::readData(char *data, qint64 maxSize)
{
    // The file position is the only record of progress: with offset 100, length 50 and the file at
    // 130, 20 bytes are left and a larger request is cut to 20.
    const qint64 left = _length - (_file.pos() - _offset);
    if (left <= 0)
        return -1;
    const qint64 read = _file.read(data, std::min(maxSize, left));
    // A file that shrank under the upload ends the body with an error rather than short.
    if (read <= 0)
        return -1;
    return read;
}

} // namespace osvara::chat
