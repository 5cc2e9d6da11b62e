/*
 * Checks how attachment locators become file names, MIME types and cache folders, and how the
 * coordinator previews, saves, shares and downloads the files behind them. The naming helpers are
 * tested on plain values and temporary folders, the coordinator on local files and a platform
 * whose dialogs answer at once. A local file has to go through allowLocalFile before the
 * coordinator will open it, so the tests make a file, allow it and then await the call. Web
 * locators are fetched from a development server that can be told to fail, and its request log
 * shows how often it was asked. The snackbar queue is one instance shared by the tests, so those
 * that read it reset it before and after.
 */
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "dev_server.h"
#include "feature/chat/controller/attachment_file_names.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
namespace af = osvara::chat::attachment_files;

namespace {

struct NameCase {
    const char *locator;
    const char *name; // "" for none
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, OfferedNameOfALocator)
{
    // The result is optional: a locator whose name cannot be decoded yields no value instead of a
    // half-decoded name.
    const auto name = af::fileNameOf(QString::fromUtf8(GetParam().locator));
    EXPECT_EQ(name.value_or(u"<none>"_s), QString::fromUtf8(GetParam().name));
}

// Names are percent-decoded twice: %2520 becomes %20 and then a space. That is also why 100%25 has
// no name: the first pass gives 100%, whose lone percent sign the second cannot decode. The query
// is dropped, outer spaces are trimmed, and a locator without a path falls back to its host part,
// att-1.
INSTANTIATE_TEST_SUITE_P(Cases, FileNames,
                         ::testing::Values(NameCase{"https://x.test/files/report.pdf?x=1", "report.pdf"},
                                           NameCase{"osvara-attachment://att-1/My%2520File.txt",
                                                    "My File.txt"},
                                           NameCase{"osvara-attachment://att-1", "att-1"},
                                           NameCase{"https://x.test/a/100%25", "<none>"},
                                           NameCase{" /tmp/dir/notes.md ", "notes.md"}));

struct SafeCase {
    const char *given;
    const char *safe;
};

class SafeNames : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeNames, NeverEscapeTheFolder)
{
    EXPECT_EQ(af::safeFileName(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().safe));
}

// Separators and reserved marks each become one underscore, so the six marks after y give six.
// Control, zero-width and text-direction characters are removed outright, otherwise the name could
// read differently from its real extension. Trailing dots and spaces go, a leading dot stays, and
// a name with nothing left becomes attachment. The literal after \x01 is split because the b would
// otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, SafeNames,
                         ::testing::Values(SafeCase{"a:b/c.txt", "a_b_c.txt"}, SafeCase{"  ", "attachment"},
                                           SafeCase{".", "attachment"}, SafeCase{"..", "attachment"},
                                           SafeCase{"x\\y*?\"<>|", "x_y______"}, SafeCase{".env", ".env"},
                                           SafeCase{"report\u202Efdp.exe", "reportfdp.exe"},
                                           SafeCase{"a\x01"
                                                    "b\tc\u200B.txt",
                                                    "abc.txt"},
                                           SafeCase{" notes. . ", "notes"}, SafeCase{"...", "attachment"},
                                           SafeCase{"\u2066\u2069", "attachment"}));

TEST(SafeNameLength, LongNamesKeepTheirExtensionWithin255Bytes)
{
    const QString stem = QString(300, QChar(0x00E9)); // two bytes each
    const QString safe = af::safeFileName(stem + u".pdf"_s);
    EXPECT_LE(safe.toUtf8().size(), 255);
    EXPECT_TRUE(safe.endsWith(u".pdf"_s)) << safe.toStdString();
    // The extension takes 4 of the 255 bytes and leaves 251. 125 letters fill 250 of them and a
    // 126th would need 252, so the result is 254 bytes long.
    EXPECT_EQ(safe.toUtf8().size(), 125 * 2 + 4); // whole letters only
    QString emoji;
    // Each of these is 4 bytes in UTF-8 but two UTF-16 units in a QString, so a cut made by units
    // could fall inside a character.
    for (int i = 0; i < 200; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    const QString cut = af::safeFileName(emoji + u".png"_s);
    EXPECT_LE(cut.toUtf8().size(), 255);
    // With the four characters of .png taken off, the last unit must not be the first half of a
    // surrogate pair, which would mean that a character was split.
    EXPECT_FALSE(cut.chopped(4).back().isHighSurrogate());
    EXPECT_TRUE(cut.endsWith(u".png"_s));
}

TEST(AttachmentMime, ByExtension)
{
    // The extension is matched without regard to case, and a name without one gets the generic
    // binary type.
    EXPECT_EQ(af::mimeTypeForFileName(u"A.PDF"_s), u"application/pdf"_s);
    EXPECT_EQ(af::mimeTypeForFileName(u"photo.jpeg"_s), u"image/jpeg"_s);
    EXPECT_EQ(af::mimeTypeForFileName(u"noext"_s), u"application/octet-stream"_s);
    // Either hint is enough: a known text extension with no type given, or a text/ type on an
    // extension that says nothing.
    EXPECT_TRUE(af::isTextLike(u"x.yml"_s, {}));
    EXPECT_TRUE(af::isTextLike(u"x.bin"_s, u"text/x-log"_s));
    EXPECT_FALSE(af::isTextLike(u"x.pdf"_s, u"application/pdf"_s));
}

TEST(AttachmentDestination, NumbersTakenNames)
{
    QTemporaryDir dir;
    // Empty files will do, since a name counts as taken once it exists on disk.
    for (const QString &name : {u"report.pdf"_s, u".env"_s}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Numbering starts at 2 and goes before the extension. In .env the leading dot starts no
    // extension, so the number goes at the end, and a free name is returned unchanged.
    EXPECT_EQ(af::availableDestination(dir.path(), u"report.pdf"_s), dir.filePath(u"report (2).pdf"_s));
    EXPECT_EQ(af::availableDestination(dir.path(), u".env"_s), dir.filePath(u".env (2)"_s));
    EXPECT_EQ(af::availableDestination(dir.path(), u"new.txt"_s), dir.filePath(u"new.txt"_s));
}

// The user's cache location points into a folder of the test's own.
class PrivateCacheHome {
public:
    // The old value is read before the body overwrites it. _home is declared first, so its folder
    // already exists when the variable is pointed at it.
    PrivateCacheHome() : _saved(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", _home.path().toUtf8());
    }
    // The body runs before the members are destroyed, so the variable stops naming the folder
    // before _home deletes it.
    ~PrivateCacheHome() { qputenv("XDG_CACHE_HOME", _saved); }
    QString path() const { return _home.path(); }

private:
    QTemporaryDir _home;
    QByteArray _saved;
};

TEST(AttachmentCache, OneDirectoryPerLocatorDigestInTheUsersCacheLocation)
{
    PrivateCacheHome home;
    const QString dir = af::cacheDirectoryFor(u" https://x.test/a.pdf "_s);
    // Holds only if the cache location is looked up after the variable was changed, which is why
    // home is created before the first call.
    EXPECT_TRUE(dir.startsWith(home.path() + u'/')) << qPrintable(dir);
    EXPECT_EQ(QFileInfo(dir).dir().path(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"previews"_s));
    EXPECT_FALSE(dir.startsWith(QDir::tempPath() + u"/osvara-previews"_s));
    // The folder name is the digest in hex: 64 characters carry 256 bits.
    EXPECT_EQ(QFileInfo(dir).fileName().size(), 64);
    // The first call had spaces around the same address. Equal results show that the locator is
    // trimmed before it is hashed, so both spellings share one cache entry.
    EXPECT_EQ(dir, af::cacheDirectoryFor(u"https://x.test/a.pdf"_s));
}

// A platform whose dialogs answer what the test says.
struct ScriptedPlatform final : AttachmentPlatform {
    // What the save dialog answers. Left unset it stands for a dialog the user dismissed, and
    // folder works the same way.
    std::optional<QString> file;
    std::optional<QString> folder;
    // The files of the latest share call. It stays empty as long as the coordinator has not
    // reached the platform.
    QStringList shared;
    core::Future<std::optional<QString>> chooseSaveFile(const QString &, const QString &) override
    {
        return core::Future<std::optional<QString>>::ready(file);
    }
    core::Future<std::optional<QString>> chooseFolder() override
    {
        return core::Future<std::optional<QString>>::ready(folder);
    }
    core::Future<bool> share(const QStringList &files) override
    {
        shared = files;
        return core::Future<bool>::ready(true);
    }
};

// Gives each test a source folder, an output folder and a coordinator on a scripted platform. The
// test keeps its own pointer to the platform and can change the answers between calls. platform
// has to be declared before coordinator, whose initializer reads it.
class AttachmentCoordinatorTest : public ::testing::Test {
protected:
    // Returns the full path of the new file. The name may contain a subfolder, but that folder
    // must exist already, because QFile does not create it. The file is closed on return, so its
    // content is on disk when the coordinator reads it.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        QFile f(_files.filePath(name));
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has a
        // return type.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    QTemporaryDir _files;
    QTemporaryDir _out;
    std::shared_ptr<ScriptedPlatform> platform = std::make_shared<ScriptedPlatform>();
    AttachmentPreviewCoordinator coordinator{platform, [] { return nullptr; }};
    QObject view;
};

TEST_F(AttachmentCoordinatorTest, OnlyFilesAttachedThisSessionOpenFromDisk)
{
    const QString secret = makeFile(u"secret.txt"_s, "secret");
    // The file exists and is readable, so the refusal comes from the missing allowance alone.
    EXPECT_FALSE(test::await(coordinator.prepareLocalFile(secret, u"secret.txt"_s)).has_value());
    coordinator.allowLocalFile(secret);
    // A local file is used in place: the answer is its own path, not that of a copy in the cache.
    EXPECT_EQ(test::await(coordinator.prepareLocalFile(secret, u"secret.txt"_s)), secret);
    EXPECT_FALSE(test::await(coordinator.prepareLocalFile(u"/etc/passwd"_s, u"passwd"_s)).has_value());
}

TEST_F(AttachmentCoordinatorTest, DrawingAndPlayingAdmitOnlyThisSessionsFilesByPathOrFileAddress)
{
    const QString picked = makeFile(u"picked.png"_s, "png");
    const QString other = makeFile(u"other.png"_s, "png");
    coordinator.allowLocalFile(picked);
    EXPECT_TRUE(coordinator.isAllowedLocalFile(picked));
    // A file address is turned back into a path before the lookup, so one allowance covers both
    // spellings. An address that names a remote host matches none.
    EXPECT_TRUE(coordinator.isAllowedLocalFile(QUrl::fromLocalFile(picked).toString()));
    EXPECT_FALSE(coordinator.isAllowedLocalFile(other));
    EXPECT_FALSE(coordinator.isAllowedLocalFile(QUrl::fromLocalFile(other).toString()));
    EXPECT_FALSE(coordinator.isAllowedLocalFile(u"file:///etc/passwd"_s));
    EXPECT_FALSE(coordinator.isAllowedLocalFile(u"file://remote-host/share/x.png"_s));
    EXPECT_FALSE(coordinator.isAllowedLocalFile(QString()));
    QFile::remove(picked);
    // An allowance does not outlive its file: once the file is removed, the same path is refused.
    EXPECT_FALSE(coordinator.isAllowedLocalFile(picked));
}

TEST_F(AttachmentCoordinatorTest, SaveCopiesToTheChosenPathAndDismissalFails)
{
    const QString path = makeFile(u"a.txt"_s, "hello");
    coordinator.allowLocalFile(path);
    // platform->file is still unset here, so this is the dismissed dialog, reported as a save that
    // did not happen.
    EXPECT_FALSE(test::await(coordinator.save(path)));
    platform->file = _out.filePath(u"copy.txt"_s);
    EXPECT_TRUE(test::await(coordinator.save(path)));
    QFile copy(_out.filePath(u"copy.txt"_s));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "hello");
}

// The chosen path lies in a folder that does not exist: nothing is made, and the error names it.
TEST_F(AttachmentCoordinatorTest, SavingIntoAMissingFolderMakesNothingAndSaysWhichFolder)
{
    // The queue outlives this test. It is reset at both ends so that no message leaks in or out,
    // and the overlay is detached before the local object is destroyed.
    core::SnackbarQueue &toasts = core::SnackbarQueue::instance();
    QObject overlay;
    toasts.reset();
    toasts.attachOverlay(&overlay);
    const QString path = makeFile(u"a.txt"_s, "hello");
    coordinator.allowLocalFile(path);
    const QString missing = _out.filePath(u"Downloads"_s);
    platform->file = QDir(missing).filePath(u"a.txt"_s);
    EXPECT_FALSE(test::await(coordinator.save(path)));
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The message may appear after save has completed, so the test waits for it before it reads
    // the text.
    ASSERT_TRUE(test::waitFor([&] { return toasts.current() != nullptr; }));
    const QString shown = toasts.current()->view().messageText.text;
    EXPECT_EQ(shown, u"Could not save file. The folder "_s + missing + u" does not exist."_s);
    toasts.reset();
    toasts.detachOverlay(&overlay);
}

TEST_F(AttachmentCoordinatorTest, SaveManyNumbersEqualNamesAndCountsFailures)
{
    // Two folders allow two source files of the same name, and makeFile does not create folders
    // itself.
    QDir().mkpath(_files.filePath(u"one"_s));
    QDir().mkpath(_files.filePath(u"two"_s));
    const QString a = makeFile(u"one/report.pdf"_s, "1");
    const QString b = makeFile(u"two/report.pdf"_s, "2");
    coordinator.allowLocalFile(a);
    coordinator.allowLocalFile(b);
    platform->folder = _out.path();
    const auto result = test::await(coordinator.saveMany(&view, {a, b, a, u"/not/attached.pdf"_s}));
    // Four locators count as three, because the repeated one is dropped. Two are saved and the one
    // never attached fails. The last value is false because a folder was chosen.
    EXPECT_EQ(result, (AttachmentBatchSaveResult{3, 2, 1, false}));
    EXPECT_TRUE(QFileInfo::exists(_out.filePath(u"report.pdf"_s)));
    EXPECT_TRUE(QFileInfo::exists(_out.filePath(u"report (2).pdf"_s)));
    platform->folder.reset();
    // Without a folder both files count as failed, and the flag is true. It tells a dismissed
    // dialog from a batch that went wrong.
    EXPECT_EQ(test::await(coordinator.saveMany(&view, {a, b})), (AttachmentBatchSaveResult{2, 0, 2, true}));
}

TEST_F(AttachmentCoordinatorTest, JsonPreviewIsIndentedByTwoAndInvalidJsonShownRaw)
{
    const QString good = makeFile(u"data.json"_s, R"({"a":{"b":1}})");
    const QString bad = makeFile(u"bad.json"_s, "{nope");
    coordinator.allowLocalFile(good);
    coordinator.allowLocalFile(bad);
    QStringList texts;
    // No presenter is set in this test, so the text is taken from the signal. view is the
    // connection's context, and the connection ends with it.
    QObject::connect(&coordinator, &AttachmentPreviewCoordinator::textPreviewReady, &view,
                     [&](const QString &, const QString &text, const QString &) { texts << text; });
    test::await(coordinator.preview(&view, good, std::nullopt, std::nullopt));
    test::await(coordinator.preview(&view, bad, std::nullopt, std::nullopt));
    // ASSERT, because at() on a list that is too short would abort the whole run instead of
    // failing this test.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.at(0), u"{\n  \"a\": {\n    \"b\": 1\n  }\n}"_s);
    EXPECT_EQ(texts.at(1), u"{nope"_s);
}

// One file content and the exact text its preview must show. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct JsonLayout {
    const char *name;
    const char *content;
    const char *shown;
};

// Adds the parameter through WithParamInterface, because the fixture already derives from Test and
// TestWithParam would bring in a second Test base.
class JsonLayouts : public AttachmentCoordinatorTest, public ::testing::WithParamInterface<JsonLayout> {};

// The page lays the file out and changes nothing else: keys keep their order, numbers and strings
// read as written, empty containers stay on their line.
TEST_P(JsonLayouts, KeepTheFileAsWritten)
{
    const QString file = makeFile(u"data.json"_s, GetParam().content);
    coordinator.allowLocalFile(file);
    QStringList texts;
    QObject::connect(&coordinator, &AttachmentPreviewCoordinator::textPreviewReady, &view,
                     [&](const QString &, const QString &text, const QString &) { texts << text; });
    test::await(coordinator.preview(&view, file, std::nullopt, std::nullopt));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), QString::fromUtf8(GetParam().shown));
}

// These cases fail if the file is parsed and written out again. QJsonObject sorts its keys and
// would put bus before train, 12345678901234567890 is above the largest signed 64-bit integer, and
// 1.50 would come back as 1.5. Brackets, commas and escaped quotes inside a string must not start
// a new line.
INSTANTIATE_TEST_SUITE_P(
    Files, JsonLayouts,
    ::testing::Values(
        JsonLayout{
            "keyOrder", R"({"train":{"price":42,"stops":["Lyon","Dijon"]},"bus":{"price":19}})",
            "{\n  \"train\": {\n    \"price\": 42,\n    \"stops\": [\n      \"Lyon\",\n      \"Dijon\"\n"
            "    ]\n  },\n  \"bus\": {\n    \"price\": 19\n  }\n}"},
        JsonLayout{"numbers", R"({"id":12345678901234567890,"ratio":1.50,"small":-2e-7})",
                   "{\n  \"id\": 12345678901234567890,\n  \"ratio\": 1.50,\n  \"small\": -2e-7\n}"},
        JsonLayout{"marksInStrings", R"({"note":"a, b: {c} [d] \"e\" \\"})",
                   "{\n  \"note\": \"a, b: {c} [d] \\\"e\\\" \\\\\"\n}"},
        JsonLayout{"emptyAndSpaced", " { \"a\" : [ ] ,\n\t\"b\" : { } } \n",
                   "{\n  \"a\": [],\n  \"b\": {}\n}"},
        JsonLayout{"array", "[1,[2,3],{\"x\":null}]",
                   "[\n  1,\n  [\n    2,\n    3\n  ],\n  {\n    \"x\": null\n  }\n]"}),
    [](const auto &p) { return std::string(p.param.name); });

// A presenter that keeps each preview open until the test closes it.
struct HeldPresenter final : AttachmentPreviewPresenter {
    // One entry for each call, with a prefix for the way it was shown: text: and the title, or
    // file: with the name and the MIME type.
    QStringList shown;
    // Belongs to the latest preview, and resolving it plays the user closing the view. Each show
    // call puts a new promise here, so a test must resolve the current one before it opens the
    // next.
    std::optional<core::Promise<core::Done>> open;
    core::Future<core::Done> showText(const QString &title, const QString &, const QString &) override
    {
        shown << u"text:"_s + title;
        open = core::Promise<core::Done>();
        return open->future();
    }
    core::Future<core::Done> showUnsupported(const QString &name, const QString &mime,
                                             const QString &) override
    {
        shown << u"file:"_s + name + u' ' + mime;
        open = core::Promise<core::Done>();
        return open->future();
    }
};

TEST_F(AttachmentCoordinatorTest, APreviewCompletesOnlyOnceItsViewHasClosed)
{
    HeldPresenter presenter;
    coordinator.setPresenter(&presenter);
    const QString text = makeFile(u"export.dat"_s, "a,b");
    const QString pdf = makeFile(u"trip.pdf"_s, "%PDF");
    coordinator.allowLocalFile(text);
    coordinator.allowLocalFile(pdf);
    // The given type decides here: .dat alone does not say text, but text/plain sends the file to
    // showText. The PDF below gets no type and is classified by its extension.
    auto first = coordinator.preview(&view, text, std::nullopt, u"text/plain"_s);
    ASSERT_TRUE(test::waitFor([&] { return presenter.shown.size() == 1; }));
    // Gives queued continuations a chance to run, so that a preview that completes too early is
    // caught by the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.isFinished());
    presenter.open->resolve(core::Done{});
    ASSERT_TRUE(test::waitFor([&] { return first.isFinished(); }));
    auto second = coordinator.preview(&view, pdf, std::nullopt, std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return presenter.shown.size() == 2; }));
    EXPECT_FALSE(second.isFinished());
    presenter.open->resolve(core::Done{});
    ASSERT_TRUE(test::waitFor([&] { return second.isFinished(); }));
    EXPECT_EQ(presenter.shown, (QStringList{u"text:export.dat"_s, u"file:trip.pdf application/pdf"_s}));
    // The coordinator belongs to the fixture and outlives the local presenter, so the pointer is
    // cleared before the presenter is destroyed.
    coordinator.setPresenter(nullptr);
}

TEST_F(AttachmentCoordinatorTest, ATextFileOverThePreviewLimitIsNotShown)
{
    core::SnackbarQueue &toasts = core::SnackbarQueue::instance();
    QObject overlay;
    toasts.reset();
    toasts.attachOverlay(&overlay);
    HeldPresenter presenter;
    coordinator.setPresenter(&presenter);
    QFile big(_files.filePath(u"huge.log"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit. resize sets the length without the test having to build the content
    // in memory.
    ASSERT_TRUE(big.resize(AttachmentPreviewCoordinator::maxTextPreviewBytes + 1));
    big.close();
    coordinator.allowLocalFile(big.fileName());
    test::await(coordinator.preview(&view, big.fileName(), std::nullopt, std::nullopt));
    // Covers both ways of showing: the file is not passed to showUnsupported as a fallback either,
    // and the user gets only the message.
    EXPECT_TRUE(presenter.shown.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return toasts.current() != nullptr; }));
    EXPECT_EQ(toasts.current()->view().messageText.text, u"Preview unavailable. Try again."_s);
    coordinator.setPresenter(nullptr);
    toasts.reset();
    toasts.detachOverlay(&overlay);
}

TEST_F(AttachmentCoordinatorTest, ShareHandsOverThePreparedFiles)
{
    const QString a = makeFile(u"a.txt"_s, "x");
    coordinator.allowLocalFile(a);
    EXPECT_TRUE(test::await(coordinator.shareMany(&view, {a})));
    // The platform receives the file's own path, as a local file needs no copy to be shared.
    EXPECT_EQ(platform->shared, QStringList{a});
    EXPECT_FALSE(test::await(coordinator.shareMany(&view, {u"/nope"_s})));
}

TEST_F(AttachmentCoordinatorTest, ANameThatCannotBeDecodedFailsTheWholeBatch)
{
    const QString a = makeFile(u"a.txt"_s, "x");
    coordinator.allowLocalFile(a);
    platform->folder = _out.path();
    const QString undecodable = u"https://x.test/a/100%25"_s;
    // One bad name stops the batch before anything is written, so the good file counts as failed
    // too. The flag stays false, since the user dismissed nothing.
    EXPECT_EQ(test::await(coordinator.saveMany(&view, {a, undecodable})),
              (AttachmentBatchSaveResult{2, 0, 2, false}));
    EXPECT_FALSE(QFileInfo::exists(_out.filePath(u"a.txt"_s)));
    EXPECT_FALSE(test::await(coordinator.shareMany(&view, {a, undecodable})));
    // The refusal comes before the platform is called, so not even the good file was handed over.
    EXPECT_TRUE(platform->shared.isEmpty());
}

// How a web attachment's download answers a scripted failure of the server: how often it is asked,
// and whether the file arrives in the end.
struct DownloadCase {
    const char *name;
    int status;
    bool shortBody; // the body ends before its declared length
    // How many requests in a row the server fails before it answers normally again.
    int times;
    int requests;
    bool arrives;
};

class Downloads : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(Downloads, RetryOnlyWhatCanRecover)
{
    const DownloadCase &c = GetParam();
    test::DevServer server;
    ASSERT_TRUE(server.start());
    // The rule makes the server fail its health address, whose normal answer is a small fixed JSON
    // body that the test can compare.
    QJsonObject rule{
        {u"method"_s, u"GET"_s}, {u"path"_s, u"/health"_s}, {u"status"_s, c.status}, {u"times"_s, c.times}};
    if (c.shortBody)
        rule.insert(u"shortBody"_s, true);
    server.post(u"/__control/fail"_s, rule);
    AttachmentPreviewCoordinator coordinator{std::make_shared<ScriptedPlatform>(), [] { return nullptr; }};
    // The random run value gives each download a locator, and so a cache folder, of its own.
    // Without it a file kept from an earlier run would be served and the server never asked.
    const QString locator =
        server.url(u"/health"_s).toString() + u"?run="_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto file = test::await(coordinator.prepareLocalFile(locator, u"health.json"_s), 10000);
    int asked = 0;
    // The log keeps the path apart from the query, so the run value does not get in the way of the
    // comparison.
    for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
        asked += r[u"path"_s].toString() == u"/health"_s;
    EXPECT_EQ(asked, c.requests);
    EXPECT_EQ(file.has_value(), c.arrives);
    if (file) {
        QFile f(*file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), R"({"status":"ok"})");
    }
    // The partial file must be gone either way: replaced by the finished file after a success,
    // removed after a failure.
    EXPECT_FALSE(QFileInfo::exists(af::cacheDirectoryFor(locator) + u"/health.json.part"_s));
}

// A download gets three attempts. Two 503 answers leave the third to succeed, while three use them
// all up. The 404 rule fails just one request, so a second would have succeeded: one request in
// the log proves that it was not retried. A timeout status and a body that ends early are retried
// like a 503.
INSTANTIATE_TEST_SUITE_P(Cases, Downloads,
                         ::testing::Values(DownloadCase{"NotFound", 404, false, 1, 1, false},
                                           DownloadCase{"Unavailable", 503, false, 3, 3, false},
                                           DownloadCase{"UnavailableTwice", 503, false, 2, 3, true},
                                           DownloadCase{"RequestTimeout", 408, false, 1, 2, true},
                                           DownloadCase{"BodyEndsEarly", 200, true, 1, 2, true},
                                           DownloadCase{"BodyEndsEarlyEveryTime", 200, true, 3, 3, false}),
                         [](const ::testing::TestParamInfo<DownloadCase> &p) {
                             return std::string(p.param.name);
                         });

// Runs downloads against a server and a cache folder that belong to one test. home is declared
// first, so the cache location is already redirected when the coordinator is built and is restored
// only after the coordinator is gone.
class CachedDownloads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    // Each call returns a new locator for the same resource. The run value is joined with & if the
    // path already has a query and with ? if not.
    QString locator(const QString &path = u"/health"_s)
    {
        return server.url(path).toString() + (path.contains(u'?') ? u"&run="_s : u"?run="_s) +
               QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // Counts the requests since the server started, so the number grows through a test. path is
    // compared without its query.
    int asked(const QString &path)
    {
        int n = 0;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r[u"path"_s].toString() == path;
        return n;
    }
    static QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, which then fails the comparison with the
        // expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    PrivateCacheHome home;
    test::DevServer server;
    AttachmentPreviewCoordinator coordinator{std::make_shared<ScriptedPlatform>(), [] { return nullptr; }};
};

TEST_F(CachedDownloads, TheCacheIsReadableByTheUserAlone)
{
    const QString root = af::previewCacheDirectory();
    // A cache folder left open to everyone is closed again before it is used.
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther | QFileDevice::WriteOther));
    const QString l = locator();
    const auto file = test::await(coordinator.prepareLocalFile(l, u"health.json"_s));
    ASSERT_TRUE(file.has_value());
    const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto everyone = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask keeps the owner, group and other bits. permissions() can also report what the
    // current user may do, and those extra flags would break a plain comparison.
    EXPECT_EQ(QFileInfo(root).permissions() & (ownerOnlyFolder | everyone), ownerOnlyFolder);
    EXPECT_EQ(QFileInfo(af::cacheDirectoryFor(l)).permissions() & (ownerOnlyFolder | everyone),
              ownerOnlyFolder);
    EXPECT_EQ(QFileInfo(*file).permissions() & everyone, 0);
    EXPECT_EQ(QFileInfo(*file).permissions() & ownerOnlyFile, ownerOnlyFile);
    EXPECT_TRUE(file->startsWith(root + u'/'));
}

TEST_F(CachedDownloads, ALinkInPlaceOfALocatorsFolderIsNeverWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString l = locator();
    // The parent folder has to exist before a link can be placed in it.
    ASSERT_TRUE(QDir().mkpath(af::previewCacheDirectory()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), af::cacheDirectoryFor(l)));
    // Has the name the download will use, so following the link would find a file that looks like
    // a cached one.
    QFile planted(elsewhere.filePath(u"health.json"_s));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("planted");
    planted.close();
    // The folder is refused while it is a link...
    EXPECT_FALSE(af::makePrivateCacheDirectory(af::cacheDirectoryFor(l)));
    EXPECT_FALSE(af::isTrustedCachedFile(QDir(af::cacheDirectoryFor(l)).filePath(u"health.json"_s)));
    // ...and the download removes the link itself and lands in a folder of its own.
    const auto file = test::await(coordinator.prepareLocalFile(l, u"health.json"_s));
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(QFileInfo(af::cacheDirectoryFor(l)).isSymLink());
    EXPECT_EQ(contentOf(*file), R"({"status":"ok"})");
    // Nothing was added beside the planted file, not even a partial download, and the next check
    // shows that its bytes are unchanged.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{u"health.json"_s});
    EXPECT_EQ(contentOf(planted.fileName()), "planted");
}

TEST_F(CachedDownloads, ACachedFileIsUsedOnlyWhileItsContentIsWhatWasDownloaded)
{
    const QString l = locator();
    const auto first = test::await(coordinator.prepareLocalFile(l, u"health.json"_s));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(contentOf(*first), R"({"status":"ok"})");
    // Unchanged: served from the cache.
    EXPECT_EQ(test::await(coordinator.prepareLocalFile(l, u"health.json"_s)), first);
    EXPECT_EQ(asked(u"/health"_s), 1);
    // The same size with other bytes is not what was downloaded: it is fetched again.
    {
        QFile f(*first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Opening for writing emptied the file, and the new body is exactly as long as the old
        // one. A check of the size alone would accept it, so the content itself has to be
        // compared.
        f.write(R"({"status":"no"})");
    }
    const auto again = test::await(coordinator.prepareLocalFile(l, u"health.json"_s));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(contentOf(*again), R"({"status":"ok"})");
    EXPECT_EQ(asked(u"/health"_s), 2);
    // A file put in the folder by anyone but the download has no record: fetched again too.
    const QString other = locator();
    // The folder is made the regular way, so the missing record is the one reason left to fetch
    // the file again.
    ASSERT_TRUE(af::makePrivateCacheDirectory(af::cacheDirectoryFor(other)));
    {
        QFile f(QDir(af::cacheDirectoryFor(other)).filePath(u"health.json"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("planted");
    }
    const auto fresh = test::await(coordinator.prepareLocalFile(other, u"health.json"_s));
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(contentOf(*fresh), R"({"status":"ok"})");
    EXPECT_EQ(asked(u"/health"_s), 3);
}

TEST_F(CachedDownloads, ABodyAboveTheDownloadLimitIsNeverKept)
{
    const QString tooLarge = QString::number(AttachmentPreviewCoordinator::maxDownloadBytes + 1);
    // Declared too large: refused at the headers, without another attempt.
    const QString declared = locator(u"/echo/bytes?n=0&declare="_s + tooLarge);
    EXPECT_FALSE(test::await(coordinator.prepareLocalFile(declared, u"big.bin"_s)).has_value());
    EXPECT_EQ(asked(u"/echo/bytes"_s), 1);
    // A smaller limit, so that the attempts stream megabytes, not the full limit three times over.
    constexpr qint64 limit = 4 * 1024 * 1024;
    AttachmentPreviewCoordinator small{std::make_shared<ScriptedPlatform>(), [] { return nullptr; }, nullptr,
                                       limit};
    // Undeclared and growing past the limit: each attempt fails.
    const QString streamed = locator(u"/echo/bytes?chunked=1&n="_s + QString::number(limit + 1));
    EXPECT_FALSE(test::await(small.prepareLocalFile(streamed, u"big.bin"_s)).has_value());
    // The log still holds the one request of the declared case, so the attempts made here are
    // added to it.
    EXPECT_EQ(asked(u"/echo/bytes"_s), 1 + AttachmentPreviewCoordinator::maxAttempts);
    EXPECT_TRUE(QDir(af::cacheDirectoryFor(streamed)).entryList(QDir::Files).isEmpty());
    // A body of the limit itself is kept.
    const QString atLimit = locator(u"/echo/bytes?chunked=1&n="_s + QString::number(limit));
    const auto kept = test::await(small.prepareLocalFile(atLimit, u"big.bin"_s));
    ASSERT_TRUE(kept.has_value());
    // The limit is inclusive: 4194304 bytes are kept, while one byte more was refused above.
    EXPECT_EQ(QFileInfo(*kept).size(), limit);
}

} // namespace
