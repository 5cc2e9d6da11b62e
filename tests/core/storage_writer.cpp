// Writes to a store in a loop until killed, telling how far it got: used to show that a kill
// never corrupts the store.
#include "core/storage/qent_storage.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto &storage = osvara::core::QentStorage::instance();
    if (!storage.initializeDataBase(QString::fromLocal8Bit(argv[1])))
        return 3;
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    const QString payload(4096, u'x');
    for (qint64 i = 0;; ++i) {
        storage.store(QStringLiteral("counter"), QString::number(i));
        storage.store(QStringLiteral("blob.%1").arg(i % 50), payload + QString::number(i));
        if (i % 10 == 9)
            out << i + 1 << Qt::endl; // rounds written so far, for the test to wait on
    }
}
