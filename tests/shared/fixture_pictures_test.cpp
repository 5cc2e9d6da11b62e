// Fixture pictures: an https address is answered by the folder's file of that name, or by one of
// the folder's pictures chosen by the address and the same every time; no other scheme, no empty
// folder, and no address that names a path outside the folder.
#include "shared/fixture_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara::shared;
using namespace Qt::StringLiterals;

namespace {

class Pictures : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : {u"a.png"_s, u"b.png"_s, u"c.jpg"_s, u"notes.txt"_s}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    QString nameFor(const FixturePictures &pictures, const char *address)
    {
        const auto file = pictures.fileFor(QUrl(QString::fromUtf8(address)));
        if (!file)
            return u"none"_s;
        EXPECT_EQ(QFileInfo(file->toLocalFile()).absolutePath(), QDir(dir.path()).absolutePath()) << address;
        return QFileInfo(file->toLocalFile()).fileName();
    }
};

TEST_F(Pictures, AnswerHttpsAddressesFromTheFolderOnly)
{
    const FixturePictures pictures(dir.path());
    struct Case {
        const char *address;
        QString name; // empty: any of the folder's pictures
    };
    const std::vector<Case> cases{
        {"https://cdn.osvara.test/covers/b.png", u"b.png"_s},
        {"https://cdn.osvara.test/logos/c.jpg?size=2", u"c.jpg"_s},
        {"http://cdn.osvara.test/covers/b.png", u"none"_s},
        {"file:///etc/passwd", u"none"_s},
        {"data:image/png;base64,AAAA", u"none"_s},
        {"https://cdn.osvara.test/covers/s4.jpg", {}},
        {"https://cdn.osvara.test/../../etc/passwd", {}},
        {"https://cdn.osvara.test/notes.txt", {}},
    };
    const QStringList shown{u"a.png"_s, u"b.png"_s, u"c.jpg"_s};
    for (const Case &c : cases) {
        const QString name = nameFor(pictures, c.address);
        if (c.name.isEmpty())
            EXPECT_TRUE(shown.contains(name)) << c.address << " gave " << name.toStdString();
        else
            EXPECT_EQ(name, c.name) << c.address;
        // The same address is answered by the same picture every time.
        EXPECT_EQ(nameFor(pictures, c.address), name) << c.address;
    }
}

TEST_F(Pictures, NoFolderOrAnEmptyOneAnswersNothing)
{
    QTemporaryDir empty;
    for (const QString &folder : {QString(), empty.path(), dir.filePath(u"missing"_s)}) {
        const FixturePictures pictures(folder);
        EXPECT_TRUE(pictures.isEmpty()) << folder.toStdString();
        EXPECT_FALSE(pictures.fileFor(QUrl(u"https://cdn.osvara.test/a.png"_s)));
    }
}

} // namespace
