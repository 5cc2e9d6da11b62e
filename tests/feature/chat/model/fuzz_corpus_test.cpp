#include "chat_model_test_support.h"
#include "fuzz/read_all_records.h"

#include <QDir>

using namespace osvara::chat;
using namespace Qt::StringLiterals;

TEST(ChatModelFuzzCorpus, EverySeedReadsAndWritesBack)
{
    const QDir dir(QStringLiteral(OSVARA_CHAT_FUZZ_CORPUS));
    const QStringList seeds = dir.entryList(QDir::Files);
    ASSERT_GE(seeds.size(), 5);
    for (const QString &name : seeds) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(JsonText::parse(text).hasValue()) << name.toStdString();
        EXPECT_TRUE(fuzz::readAllRecords(text)) << name.toStdString();
    }
}

TEST(ChatModelFuzzCorpus, HostileInputsNeverCrash)
{
    const QByteArray deep = QByteArray(100000, '[');
    QByteArray wide = "{";
    for (int i = 0; i < 20000; ++i)
        wide += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    wide += "\"_id\":\"x\"}";
    const QByteArray huge =
        "{\"_id\":\"" + QByteArray(8 << 20, 'a') + "\",\"content\":\"" + QByteArray(1 << 20, 'b') + "\"}";
    for (const QByteArray &text :
         {deep, wide, huge, QByteArray("{\"content\":[{\"type\":\"text\",\"text\":\"\xff\"}]}"),
          QByteArray("{\"size\":-1,\"partNumber\":-5,\"waveformPeaks\":[-1e308]}"),
          QByteArray("{\"streamStartedAt\":-1e999}"), QByteArray("\"\\udfff\\ud800\"")})
        EXPECT_TRUE(fuzz::readAllRecords(text));
}
