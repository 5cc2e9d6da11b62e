// The composer's attachments: the checks of attaching and of dropping (the room of four, the
// types, the size limit, folders, names made safe), paste's order (files, then an image, then
// text), and each upload's stages, its retry that resumes the multipart upload, its silent removal
// and its failures' texts, retry flags and reports.
#include "composer_harness.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

using namespace Qt::StringLiterals;

namespace osvara::chat::test {
namespace {

// The mode bits of a path, as chmod writes them.
int modeOf(const QString &path)
{
    // Qt also returns User flags, which describe the current user's access rather than the mode,
    // so the table names only the Owner, Group and Other flags. A file its owner may read and
    // write gives 0400 | 0200 = 0600; a path that does not exist gives 0.
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    int mode = 0;
    const std::pair<QFileDevice::Permission, int> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01}};
    for (const auto &[flag, bit] : bits)
        if (p.testFlag(flag))
            mode |= bit;
    return mode;
}

using ComposerAttachTest = ComposerHarness;

// Keeps the order of pending(), so a comparison with this list checks the order of the chips as
// well as which files were taken.
QStringList pendingNames(const ChatComposerController &c)
{
    QStringList names;
    for (const auto &a : c.pending())
        names << a.file.name;
    return names;
}

TEST_F(ComposerAttachTest, ThreePendingLeaveRoomForOneMore)
{
    // Three of the four places are filled first, so the next call offers three files for one
    // place. 4.txt gets it, and 5.txt and 6.txt share one message instead of causing one each.
    attachReady({writeFile(u"1.txt"_s), writeFile(u"2.txt"_s), writeFile(u"3.txt"_s)});
    composer->attachPaths({writeFile(u"4.txt"_s), writeFile(u"5.txt"_s), writeFile(u"6.txt"_s)});
    EXPECT_EQ(pendingNames(*composer), (QStringList{u"1.txt"_s, u"2.txt"_s, u"3.txt"_s, u"4.txt"_s}));
    EXPECT_EQ(errors, QStringList{u"You can attach up to 4 files"_s});
    // With no place left at all, the call adds nothing and gives the same message again.
    composer->attachPaths({writeFile(u"7.txt"_s)});
    EXPECT_EQ(composer->pending().size(), 4);
    EXPECT_EQ(errors.last(), u"You can attach up to 4 files"_s);
}

// One file to attach and the answer expected for it. The size is in bytes and the error is the
// whole message, file name included.
struct CheckCase {
    const char *name;
    const char *file;
    qint64 size;
    const char *error; // empty: accepted
};

class ComposerAttachCheckTest : public ComposerHarness, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ComposerAttachCheckTest, AttachingChecksTypeAndSize)
{
    const CheckCase &c = GetParam();
    const QString path = sparseFile(QString::fromUtf8(c.file), c.size);
    composer->attachPaths({path});
    const QString error = QString::fromUtf8(c.error);
    if (error.isEmpty()) {
        // An attached file starts uploading within the same call and from its own path, so there
        // is nothing to wait for here. A dropped file is copied first, and its upload starts
        // later.
        EXPECT_EQ(composer->pending().size(), 1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        // ASSERT rather than EXPECT, because the next line reads entry 0 and must not run on an
        // empty list.
        ASSERT_EQ(uploads.uploads.size(), 1);
        EXPECT_EQ(uploads.uploads.at(0).path, path);
        EXPECT_EQ(composer->pending().at(0).file.size, c.size);
    } else {
        // A refused file leaves no chip and never reaches the uploader; its message is the only
        // trace.
        EXPECT_TRUE(composer->pending().isEmpty());
        EXPECT_EQ(errors, QStringList{error});
        EXPECT_TRUE(uploads.uploads.isEmpty());
    }
}

// The limit is inclusive and counted in binary megabytes: 250 * 1024 * 1024 = 262,144,000 bytes
// pass and one byte more is refused. The extension is compared without regard to case, and a name
// without one counts as unsupported.
INSTANTIATE_TEST_SUITE_P(
    Files, ComposerAttachCheckTest,
    ::testing::Values(CheckCase{"atTheLimit", "big.mp4", 262'144'000, ""},
                      CheckCase{"oneByteMore", "huge.mp4", 262'144'001, "huge.mp4 is too large. Max 250 MB"},
                      CheckCase{"upperCaseExtension", "Scan.PDF", 10, ""},
                      CheckCase{"zip", "archive.zip", 10, "Unsupported file type: archive.zip"},
                      CheckCase{"noExtension", "README", 10, "Unsupported file type: README"}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ComposerAttachTest, AFileAlreadyPendingOrGoneIsNamed)
{
    // The path is what makes a file a duplicate here: the second call passes the very same one,
    // and the first entry stays as it was.
    const QString path = writeFile(u"notes.txt"_s);
    composer->attachPaths({path});
    composer->attachPaths({path});
    EXPECT_EQ(errors.last(), u"notes.txt is already attached"_s);
    // dir.filePath only builds the name and creates nothing, so gone.txt is missing on disk. Its
    // error does not stop the rest of the list: ok.txt is still attached.
    composer->attachPaths({dir.filePath(u"gone.txt"_s), writeFile(u"ok.txt"_s)});
    EXPECT_EQ(errors.last(), u"gone.txt could not be read"_s);
    EXPECT_EQ(pendingNames(*composer), (QStringList{u"notes.txt"_s, u"ok.txt"_s}));
    composer->attachPaths({dir.filePath(u"gone.txt"_s)});
    EXPECT_EQ(errors.last(), u"gone.txt could not be read"_s);
}

TEST_F(ComposerAttachTest, ADroppedFileIsCopiedUnderASafeName)
{
    // The name holds a space and two brackets, and each becomes an underscore: "Report
    // (final).PDF" turns into "Report__final_.PDF". The extension keeps its capitals.
    const QString original = writeFile(u"Report (final).PDF"_s, "pdf bytes");
    // The original gets mode 0644 on purpose. QFile::copy carries permissions over to the copy, so
    // the 0600 expected below shows that the composer narrows them itself.
    ASSERT_TRUE(QFile::setPermissions(original, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
    composer->setDragging(true);
    EXPECT_TRUE(state().dragging);
    // The drop also ends the dragging state; no separate setDragging(false) is needed.
    composer->drop({QUrl::fromLocalFile(original)});
    EXPECT_FALSE(state().dragging);
    ASSERT_EQ(composer->pending().size(), 1);
    // The entry already points at the copy when drop returns, but the file may not be written yet.
    // The upload starts only after the copying, so waiting for it makes the later reads of the
    // copy valid.
    const QString copy = composer->pending().at(0).file.path;
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 1; }));
    EXPECT_EQ(uploads.uploads.first().path, copy);
    EXPECT_EQ(QFileInfo(copy).fileName(), u"Report__final_.PDF"_s);
    // section with -1 takes the last part of the folder's path. Only the beginning is compared,
    // since the rest of the name differs from drop to drop.
    EXPECT_TRUE(QFileInfo(copy).absolutePath().section(u'/', -1).startsWith(u"osvara-drop-"_s));
    EXPECT_NE(copy, original);
    // The folder is open to its owner alone, and so is the file inside it.
    EXPECT_EQ(modeOf(QFileInfo(copy).absolutePath()), 0700);
    EXPECT_EQ(modeOf(copy), 0600) << "the original is " << std::oct << modeOf(original);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("pdf bytes"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComposerAttachTest, ADropChecksEachItemAndAttachesTheRestTogether)
{
    // Six items, of which four are refused for four different reasons. The two good ones stand
    // between and after them, so a drop that stopped at the first refusal would fail here.
    QDir(dir.path()).mkdir(u"folder"_s);
    const QList<QUrl> items{QUrl::fromLocalFile(dir.filePath(u"folder"_s)),
                            QUrl::fromLocalFile(writeFile(u"a.txt"_s)),
                            QUrl::fromLocalFile(writeFile(u"archive.zip"_s)),
                            QUrl::fromLocalFile(sparseFile(u"huge.mov"_s, 262'144'001)),
                            QUrl::fromLocalFile(dir.filePath(u"vanished.txt"_s)),
                            QUrl::fromLocalFile(writeFile(u"b.md"_s))};
    composer->drop(items);
    // The two accepted files keep their order from the drop, although refused items lay between
    // them.
    EXPECT_EQ(pendingNames(*composer), (QStringList{u"a.txt"_s, u"b.md"_s}));
    // Each refused item gives its own message, in the order of the drop. The wording differs from
    // attachPaths: the size message names no limit, and a missing file is answered with a hint to
    // use the file picker.
    EXPECT_EQ(errors, (QStringList{u"Folders cannot be attached. Choose individual files."_s,
                                   u"Unsupported file type: archive.zip"_s, u"huge.mov is too large."_s,
                                   u"Couldn\u2019t access vanished.txt. Try the file picker."_s}));
    // The chips are there at once, but the uploads wait for the copies, which are made on other
    // threads.
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 2; }));
}

// A copier that holds each file until the test lets it go, as a slow disk would.
class HeldCopier {
public:
    bool copy(const QString &from, const QString &to)
    {
        // Runs on a pool thread. The wait gives up the mutex, so the other copies can enter and
        // the test can call release; the real QFile::copy runs with the mutex held, one file after
        // another.
        QMutexLocker lock(&_mutex);
        // Counted before the wait, so started() tells how many copies have begun, including those
        // still held.
        ++_started;
        _changed.wakeAll();
        // Files are known by the name of the source, not of the target, because the composer may
        // change the name of its copy.
        const QString name = QFileInfo(from).fileName();
        // A loop, because wakeAll wakes every waiting copy: each must look again whether its own
        // name was released and go back to sleep if not.
        while (!_all && !_released.contains(name))
            _changed.wait(&_mutex);
        // A file marked as failing returns false without writing anything at the target.
        return !_failing.contains(name) && QFile::copy(from, to);
    }
    void release(const QString &name, bool fail = false)
    {
        // The name stays in the set, so a release that comes before its copy begins still counts.
        // The failure is noted under the same lock, so a copy that wakes sees both facts together.
        QMutexLocker lock(&_mutex);
        _released << name;
        if (fail)
            _failing << name;
        _changed.wakeAll();
    }
    // Lets every copy go, also those of a test that failed early.
    void releaseAll()
    {
        // The flag is never taken back: copies that begin after this call pass straight through as
        // well.
        QMutexLocker lock(&_mutex);
        _all = true;
        _changed.wakeAll();
    }
    int started()
    {
        QMutexLocker lock(&_mutex);
        return _started;
    }

private:
    // Guards every field below, since the pool threads and the test's thread both use them.
    QMutex _mutex;
    QWaitCondition _changed;
    QSet<QString> _released;
    // A name in here is in _released too; on its own it would not let the copy go.
    QSet<QString> _failing;
    int _started = 0;
    bool _all = false;
};

TEST_F(ComposerAttachTest, ADropCopiesOffTheWindowsThreadKeepsItsOrderAndReportsAFailedCopy)
{
    // The three copies are held at once, so the pool must run three: on two cores it runs two.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The global pool is shared by the whole process, so its limit is only ever raised here, and
    // the guard below puts the old value back for later tests.
    pool->setMaxThreadCount(std::max(threads, 3));
    const auto restorePool = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    auto copier = std::make_shared<HeldCopier>();
    // Declared after restorePool, so it runs first when the test ends. Should an ASSERT return
    // early, the held copies are let go instead of blocking their pool threads for good.
    const auto letGo = qScopeGuard([copier] { copier->releaseAll(); });
    // Set before build(), so that the composer made there copies through the held copier.
    copyFile = [copier](const QString &from, const QString &to) { return copier->copy(from, to); };
    build();
    const QList<QUrl> items{QUrl::fromLocalFile(writeFile(u"first.txt"_s, "1")),
                            QUrl::fromLocalFile(writeFile(u"second.txt"_s, "2")),
                            QUrl::fromLocalFile(writeFile(u"third.txt"_s, "3"))};
    // If the copying ran on this thread, drop would never return: the copier waits for a release
    // that only comes further down.
    composer->drop(items);
    // The drop returned while every copy is held: its chips show at once, staged, in order.
    EXPECT_EQ(pendingNames(*composer), (QStringList{u"first.txt"_s, u"second.txt"_s, u"third.txt"_s}));
    for (const auto &a : composer->pending())
        EXPECT_TRUE(a.isUploading);
    // Three started and none released means that the copies run side by side and not one after the
    // other.
    ASSERT_TRUE(osvara::test::waitFor([&] { return copier->started() == 3; }));
    // The window's loop turns while they copy.
    bool turned = false;
    // A queued call runs only when the event loop gets to it, so the flag turns true only if the
    // loop is free while all three copies are held.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { turned = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(osvara::test::waitFor([&] { return turned; }));
    // No upload may begin from a copy that is not finished.
    EXPECT_TRUE(uploads.uploads.isEmpty());

    // The last file of the drop is released first. Its upload starts at once without waiting for
    // the two before it: uploads follow the order in which copies finish, while chips keep the
    // order of the drop.
    copier->release(u"third.txt"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 1; }));
    EXPECT_TRUE(uploads.uploads.at(0).path.endsWith(u"/third.txt"_s));
    // A failed copy takes its chip away again and gives the same message as a file that was
    // missing from the start. The other two chips stay.
    copier->release(u"second.txt"_s, true);
    ASSERT_TRUE(osvara::test::waitFor([&] { return composer->pending().size() == 2; }));
    EXPECT_EQ(errors, QStringList{u"Couldn\u2019t access second.txt. Try the file picker."_s});
    copier->release(u"first.txt"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 2; }));
    EXPECT_EQ(pendingNames(*composer), (QStringList{u"first.txt"_s, u"third.txt"_s}));
    // Entry 0 is still first.txt, the last to finish; its content shows that the copies were not
    // mixed up.
    QFile copy(composer->pending().at(0).file.path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("1"));
}

TEST_F(ComposerAttachTest, ADropFillsOnlyTheRoomThatIsLeft)
{
    // One place is left for three dropped files: 4.txt takes it, and the two others share one
    // message. Unlike the message of attachPaths, this one ends with a full stop.
    attachReady({writeFile(u"1.txt"_s), writeFile(u"2.txt"_s), writeFile(u"3.txt"_s)});
    composer->drop({QUrl::fromLocalFile(writeFile(u"4.txt"_s)), QUrl::fromLocalFile(writeFile(u"5.txt"_s)),
                    QUrl::fromLocalFile(writeFile(u"6.txt"_s))});
    EXPECT_EQ(composer->pending().size(), 4);
    EXPECT_EQ(errors, QStringList{u"You can attach up to 4 files."_s});
    // A drop on a full composer adds one more message, so the count goes from 1 to 2.
    composer->drop({QUrl::fromLocalFile(writeFile(u"7.txt"_s))});
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.last(), u"You can attach up to 4 files."_s);
}

TEST_F(ComposerAttachTest, PasteTakesFilesThenAnImageThenText)
{
    // files that still exist win over the text
    clipboard.files = {dir.filePath(u"gone.png"_s), writeFile(u"shot.png"_s)};
    // All three kinds are on the clipboard at once, so the result shows which one wins. The
    // missing gone.png is passed over without a message, and the image and the text are left
    // alone.
    clipboard.png = "\x89PNG";
    clipboard.plain = u"some text"_s;
    type(u"ab"_s);
    EXPECT_TRUE(composer->handleKey(Qt::Key_V, Qt::ControlModifier, false));
    EXPECT_EQ(pendingNames(*composer), QStringList{u"shot.png"_s});
    EXPECT_EQ(state().text, u"ab"_s);

    // only missing files: the image, saved as PNG in a new private folder
    clipboard.files = {dir.filePath(u"gone.png"_s)};
    // With no usable file the image is next, although text is there too. It becomes the second
    // entry, behind shot.png.
    composer->paste();
    ASSERT_EQ(composer->pending().size(), 2);
    const QString saved = composer->pending().at(1).file.path;
    EXPECT_EQ(QFileInfo(saved).fileName(), u"image.png"_s);
    EXPECT_TRUE(QFileInfo(saved).absolutePath().section(u'/', -1).startsWith(u"osvara-paste-"_s));
    EXPECT_EQ(modeOf(QFileInfo(saved).absolutePath()), 0700);
    EXPECT_EQ(modeOf(saved), 0600);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x89PNG"));

    // text replaces the selection, the caret after it
    clipboard.png.clear();
    QList<std::pair<QString, int>> replaced;
    QObject::connect(composer.get(), &ChatComposerController::textReplaced, [&](const QString &t, int caret) {
        replaced.append({t, caret});
    });
    // The missing file is still on the clipboard and the image is cleared, so the text's turn has
    // come. Positions 4 to 6 select "hi"; the nine characters of "some text" replace it, and the
    // caret lands at 4 + 9 = 13.
    composer->edit(u"say hi now"_s, 4, 6);
    composer->paste();
    EXPECT_EQ(state().text, u"say some text now"_s);
    EXPECT_EQ(replaced.last(), std::make_pair(u"say some text now"_s, 13));
    EXPECT_TRUE(errors.isEmpty());

    // an empty clipboard changes nothing
    clipboard.plain.clear();
    composer->paste();
    EXPECT_EQ(state().text, u"say some text now"_s);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComposerAttachTest, AnImageThatCannotBeSavedIsReported)
{
    // The failed save gives exactly one message and leaves no half-made entry behind.
    clipboard.png = "\x89PNG";
    dir.remove(); // the temporary folder is gone
    composer->paste();
    EXPECT_EQ(errors, QStringList{u"Couldn\u2019t paste this item. Try the file picker."_s});
    EXPECT_TRUE(composer->pending().isEmpty());
}

TEST_F(ComposerAttachTest, AnUploadFollowsItsStagesToReady)
{
    // The size is chosen for the last text: 2,516,582 / 1,048,576 is 2.4, shown as "2.4 MB".
    const QString path = writeFile(u"clip.mp4"_s, QByteArray(2'516'582, 'v'));
    composer->attachPaths({path});
    // Asks the model anew on each call, so every check sees the text a chip would show at that
    // moment.
    auto chip = [&] {
        return composer->attachments()
            ->data(composer->attachments()->index(0), ComposerAttachmentModel::StatusRole)
            .toString();
    };
    EXPECT_EQ(chip(), u"Preparing 0%"_s);
    auto &u = uploads.uploads[0];
    u.stage(path, ChatUploadPhase::preparing, 0.3, std::nullopt);
    EXPECT_EQ(chip(), u"Preparing 30%"_s);
    u.stage(path, ChatUploadPhase::uploading, 0.0, u"mp-1"_s);
    // Percentages are rounded, not cut: 0.456 shows 46%, and 0.996 already shows 100% while the
    // upload still runs.
    u.progress(path, 0.456);
    EXPECT_EQ(chip(), u"Uploading 46%"_s);
    u.progress(path, 0.996);
    EXPECT_EQ(chip(), u"Uploading 100%"_s);
    u.stage(path, ChatUploadPhase::finalizing, std::nullopt, std::nullopt);
    EXPECT_EQ(chip(), u"Finalizing video…"_s);
    // The finalizing stage came without an id, and the one given with the uploading stage is kept.
    // A later retry needs it.
    EXPECT_EQ(composer->pending().at(0).multipartUploadId, u"mp-1"_s);
    uploads.succeed(0);
    settle();
    EXPECT_EQ(chip(), u"Ready - 2.4 MB"_s);
    EXPECT_EQ(composer->pending().at(0).uploadStage, AttachmentUploadStage::ready);
    EXPECT_TRUE(composer->pending().at(0).uploadedAttachment.has_value());
}

TEST_F(ComposerAttachTest, ARetryResumesTheMultipartUploadAndStartsAgainAtPreparing)
{
    const QString path = writeFile(u"talk.m4a"_s);
    composer->attachPaths({path});
    // The upload gets half way and names its multipart id before it fails, so that the retry has
    // something to resume.
    uploads.uploads[0].stage(path, ChatUploadPhase::uploading, 0.5, u"mp-7"_s);
    uploads.fail(0, ChatUploadException{u"The connection was lost."_s, true, u"mp-7"_s});
    settle();
    const PendingComposerAttachment &failed = composer->pending().at(0);
    EXPECT_EQ(failed.error, u"The connection was lost."_s);
    EXPECT_TRUE(failed.retryable);
    EXPECT_EQ(failed.uploadStage, AttachmentUploadStage::failed);
    EXPECT_DOUBLE_EQ(failed.uploadProgress, 0.5); // stays where it was
    EXPECT_EQ(errors, QStringList{u"The connection was lost."_s});
    EXPECT_EQ(reported, QStringList{u"The connection was lost."_s}); // retryable: reported
    // The field is empty, yet the button offers a disabled Send and not Speak: a failed attachment
    // still counts as content.
    EXPECT_EQ(state().action, ComposerAction::SendDisabled);

    // The path identifies the entry. The retry starts a second upload carrying the stored id, and
    // the chip goes back to preparing at 0 with its error cleared.
    composer->retryAttachment(path);
    ASSERT_EQ(uploads.uploads.size(), 2);
    EXPECT_EQ(uploads.uploads.at(1).resumeId, u"mp-7"_s);
    const PendingComposerAttachment &again = composer->pending().at(0);
    EXPECT_TRUE(again.isUploading);
    EXPECT_EQ(again.uploadStage, AttachmentUploadStage::preparing);
    EXPECT_DOUBLE_EQ(again.uploadProgress, 0.0);
    EXPECT_FALSE(again.error.has_value());
    composer->retryAttachment(path); // already uploading: nothing
    EXPECT_EQ(uploads.uploads.size(), 2);

    // the earlier upload's end does not disturb the new one
    uploads.succeed(1);
    settle();
    EXPECT_EQ(composer->pending().at(0).uploadStage, AttachmentUploadStage::ready);
}

TEST_F(ComposerAttachTest, AFinalFailureOffersNoRetryAndIsNotReported)
{
    composer->attachPaths({writeFile(u"big.pdf"_s)});
    // The flag false in the exception makes the failure final. The user still sees its message,
    // but it is not reported, in contrast to the retryable failure above.
    uploads.fail(0, ChatUploadException{u"This file is larger than the server allows."_s, false, {}});
    settle();
    EXPECT_FALSE(composer->pending().at(0).retryable);
    EXPECT_FALSE(composer->attachments()
                     ->data(composer->attachments()->index(0), ComposerAttachmentModel::RetryableRole)
                     .toBool());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(errors, QStringList{u"This file is larger than the server allows."_s});
}

TEST_F(ComposerAttachTest, AFileThatVanishesBeforeItsUploadFailsWithTheGeneralText)
{
    composer->attachPaths({writeFile(u"gone.txt"_s)});
    // A LocalFileError is not a ChatUploadException: its own text "missing" is not shown, the
    // general one takes its place, and no retry is offered.
    uploads.uploads[0].reply.resolve(ComposerUploader::Result(
        core::unexpected(UploadFailure{LocalFileError{u"gone.txt"_s, u"missing"_s}})));
    settle();
    EXPECT_EQ(composer->pending().at(0).error, u"Attachment upload failed"_s);
    EXPECT_FALSE(composer->pending().at(0).retryable);
}

TEST_F(ComposerAttachTest, RemovingAnUploadingFileCancelsItSilently)
{
    const QString path = writeFile(u"a.txt"_s);
    composer->attachPaths({path});
    // Taken before the removal, since it is through this token that the cancelling is checked once
    // the entry is gone.
    const auto token = uploads.uploads.at(0).token;
    composer->removeAttachment(path);
    EXPECT_TRUE(token->isCancelled());
    EXPECT_EQ(token->reason(), u"Attachment removed"_s);
    EXPECT_TRUE(composer->pending().isEmpty());
    // The cancelled upload still answers, after its entry has left. That late answer must neither
    // bring the entry back nor show an error.
    uploads.uploads[0].reply.resolve(ComposerUploader::Result(core::unexpected(
        UploadFailure{core::HttpError{core::HttpErrorKind::cancel, u"cancelled"_s, {}, {}}})));
    settle();
    EXPECT_TRUE(composer->pending().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(composer->attachments()->count(), 0);
}

TEST_F(ComposerAttachTest, PastedAndDroppedCopiesLeaveWithTheirAttachmentAndAtDispose)
{
    // One pasted image and two dropped files give three private copies, each in its own folder.
    // The originals lie in the test's folder under the same names.
    clipboard.png = "\x89PNG";
    composer->paste();
    composer->drop(
        {QUrl::fromLocalFile(writeFile(u"kept.txt"_s)), QUrl::fromLocalFile(writeFile(u"gone.txt"_s))});
    ASSERT_EQ(pendingNames(*composer), (QStringList{u"image.png"_s, u"kept.txt"_s, u"gone.txt"_s}));
    const QString image = composer->pending().at(0).file.path;
    const QString kept = composer->pending().at(1).file.path;
    const QString gone = composer->pending().at(2).file.path;
    const QString original = dir.filePath(u"gone.txt"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 3; }));

    // Removing an entry deletes its folder along with the copy; the copy of kept.txt has a folder
    // of its own and stays.
    composer->removeAttachment(gone);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(gone).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(original)); // the user's own file is never touched
    EXPECT_TRUE(QFileInfo::exists(kept));

    // A drop the composer refuses leaves no copy behind.
    composer->drop({QUrl::fromLocalFile(writeFile(u"gone.txt"_s))});
    // Two entries were left after the removal. gone.txt and this file fill places three and four,
    // so extra.txt below finds no room.
    composer->drop({QUrl::fromLocalFile(writeFile(u"twice.txt"_s))});
    composer->drop({QUrl::fromLocalFile(writeFile(u"extra.txt"_s))});
    EXPECT_EQ(composer->pending().size(), 4);
    // Drops the last part of the path and so gives the folder that holds all the private folders,
    // which are then counted by their two prefixes.
    const QString folders = QFileInfo(kept).absolutePath().section(u'/', 0, -2);
    const auto copies = [&] {
        return QDir(folders).entryList({u"osvara-drop-*"_s, u"osvara-paste-*"_s}, QDir::Dirs).size();
    };
    // Four folders for four entries: the image, kept.txt, the new gone.txt and twice.txt. The
    // refused extra.txt has none.
    EXPECT_EQ(copies(), 4);
    // Three uploads from before and two new ones. Once all five have started, no copy is still
    // being written when dispose clears the folders.
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 5; }));

    composer->dispose();
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(copies(), 0);
    EXPECT_TRUE(QFileInfo::exists(original));
}

TEST_F(ComposerAttachTest, DisposingCancelsEveryUpload)
{
    // Neither upload is answered, so both are running at dispose. The reason differs from the one
    // given when a single attachment is removed.
    composer->attachPaths({writeFile(u"a.txt"_s), writeFile(u"b.txt"_s)});
    composer->dispose();
    EXPECT_TRUE(uploads.uploads.at(0).token->isCancelled());
    EXPECT_EQ(uploads.uploads.at(1).token->reason(), u"Composer disposed"_s);
}

} // namespace
} // namespace osvara::chat::test
