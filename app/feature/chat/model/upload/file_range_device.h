#pragma once
// A read-only, random-access view of one byte range of a file, so that a request body streams
// from disk range by range instead of being held in memory.
#include <QFile>
#include <QIODevice>

namespace osvara::chat {

class FileRangeDevice : public QIODevice {
public:
    FileRangeDevice(const QString &path, qint64 offset, qint64 length, QObject *parent = nullptr);

    // Opens the file; false when it cannot be read or is shorter than the range.
    bool openRange();

    bool isSequential() const override { return false; }
    qint64 size() const override { return _length; }
    bool seek(qint64 pos) override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile _file;
    qint64 _offset;
    qint64 _length;
};

} // namespace osvara::chat
