// The composer's attachment part over fakes of its uploader and clipboard: what each way in (paths,
// chosen files, a drop, a paste) attaches, in order, and what it says of the rest; whether a paste
// leaves the clipboard's text to the field; each upload's outcome on its own chip; a retry that
// resumes; a send that takes the list and keeps its copies, and a refused one that brings it back;
// and a removal or dispose that ends uploads without a word.
#include "fake_composer_ports.h"
#include "feature/chat/controller/composer/composer_attachments.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace osvara::chat::test {
namespace {

// Runs the real attachment part over a real temporary folder, with the uploader and the clipboard
// faked. A test decides when and how an upload ends by its index in uploads.uploads, which follows
// the order in which uploads started.
class AttachmentsPart : public ::testing::Test {
protected:
    AttachmentsPart()
    {
        ComposerAttachments::Services s;
        s.uploader = &uploads;
        s.clipboard = &clipboard;
        s.showError = [this](const QString &m) { errors << m; };
        s.reportUploadFailure = [this](const ChatUploadException &e) { reported << e.message; };
        // Only the file name is kept, since the folder's path differs from run to run.
        s.allowPreview = [this](const QString &path) { previews << QFileInfo(path).fileName(); };
        // The part puts its copies of pasted pictures under this folder. A test can therefore make
        // copying fail by removing it.
        s.temporaryDirectory = [this] { return dir.path(); };
        part = std::make_unique<ComposerAttachments>(s);
    }

    // Gives back the full path inside the temporary folder, which the part uses to identify a file
    // in remove and retry.
    QString writeFile(const QString &name, const QByteArray &bytes = "data")
    {
        QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto &a : part->pending())
            out << a.file.name;
        return out;
    }
    QStringList uploadNames() const
    {
        QStringList out;
        for (const auto &u : uploads.uploads)
            out << QFileInfo(u.path).fileName();
        return out;
    }
    // Looks a chip up by name, because its position changes as others are removed or brought back.
    // A missing name fails the test but does not stop it, so a static empty chip is returned to
    // keep the reference valid.
    const PendingComposerAttachment &chip(const QString &name) const
    {
        for (const auto &a : part->pending())
            if (a.file.name == name)
                return a;
        static const PendingComposerAttachment none;
        ADD_FAILURE() << "no chip " << name.toStdString();
        return none;
    }

    QTemporaryDir dir;
    osvara::test::FakeComposerUploader uploads;
    osvara::test::FakeComposerClipboard clipboard;
    QStringList errors;
    QStringList reported;
    QStringList previews;
    // Declared last and so destroyed first, while the folder, uploader and clipboard it uses still
    // exist.
    std::unique_ptr<ComposerAttachments> part;
};

// Selects the entry point under test. The cases share one body, so the same list of files can be
// compared across the ways in.
enum class Way { paths, chosen, dropped, pasted };

struct WayCase {
    const char *name;
    Way way;
    QStringList files; // written before, in order; "-" prefixed names are left unwritten
    QStringList attached;
    QStringList errors;
};

class AttachmentsWays : public AttachmentsPart, public ::testing::WithParamInterface<WayCase> {};

TEST_P(AttachmentsWays, EachWayAttachesWhatPassesInOrderAndSaysWhatItRefused)
{
    const WayCase &c = GetParam();
    QStringList paths;
    QList<QUrl> urls;
    for (const QString &f : c.files) {
        // A name such as "-gone.txt" gives the path of gone.txt without creating it, which makes a
        // file that is named but cannot be found.
        const QString path = f.startsWith(u'-') ? dir.filePath(f.mid(1)) : writeFile(f);
        paths << path;
        urls << QUrl::fromLocalFile(path);
    }
    QSignalSpy changed(part.get(), &ComposerAttachments::changed);
    switch (c.way) {
    case Way::paths:
        part->attachPaths(paths);
        break;
    case Way::chosen:
        part->attachFiles(urls);
        break;
    case Way::dropped:
        part->drop(urls);
        break;
    case Way::pasted:
        // A paste takes no argument: the files reach the part through the clipboard. It must
        // return true, which keeps the clipboard's text out of the field.
        clipboard.files = paths;
        EXPECT_TRUE(part->paste());
        break;
    }
    EXPECT_EQ(names(), c.attached);
    EXPECT_EQ(errors, c.errors);
    // Holds for the case where nothing is attached as well: a refusal also has to be announced.
    EXPECT_GE(changed.count(), 1);
    for (const auto &a : part->pending()) {
        // Checked before the fake uploader has reported a stage, so a new chip must count as
        // uploading from the moment it appears.
        EXPECT_TRUE(a.isUploading);
        EXPECT_EQ(a.uploadStage, AttachmentUploadStage::preparing);
    }
    // Every attached file uploads once, in the list's order, and may be previewed from disk.
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == c.attached.size(); }));
    // For a drop only the number of uploads is checked, not their order or the previews.
    if (c.way != Way::dropped) {
        EXPECT_EQ(uploadNames(), c.attached);
        EXPECT_EQ(previews, c.attached);
    }
}

// Five files show the limit: the first four go in and the fifth gives one message. Among the
// paths, a missing file is not mentioned when another was attached, but is reported when it was
// the only one. A drop names it either way here, in other words. "z.txt" before "a.md" shows that
// the given order is kept and not sorted.
INSTANTIATE_TEST_SUITE_P(
    Ways, AttachmentsWays,
    ::testing::Values(
        WayCase{"paths", Way::paths, {u"a.txt"_s, u"b.md"_s}, {u"a.txt"_s, u"b.md"_s}, {}},
        WayCase{"pathsRefusingTypeAndMissing",
                Way::paths,
                {u"tool.exe"_s, u"a.txt"_s, u"-gone.txt"_s},
                {u"a.txt"_s},
                {u"Unsupported file type: tool.exe"_s}},
        WayCase{"pathsFiveOfThem",
                Way::paths,
                {u"1.txt"_s, u"2.txt"_s, u"3.txt"_s, u"4.txt"_s, u"5.txt"_s},
                {u"1.txt"_s, u"2.txt"_s, u"3.txt"_s, u"4.txt"_s},
                {u"You can attach up to 4 files"_s}},
        WayCase{"pathsNoneAccepted", Way::paths, {u"-gone.txt"_s}, {}, {u"gone.txt could not be read"_s}},
        WayCase{"chosen", Way::chosen, {u"z.txt"_s, u"a.md"_s}, {u"z.txt"_s, u"a.md"_s}, {}},
        WayCase{
            "dropped",
            Way::dropped,
            {u"x.zip"_s, u"b.txt"_s, u"-gone.txt"_s, u"a.md"_s},
            {u"b.txt"_s, u"a.md"_s},
            {u"Unsupported file type: x.zip"_s, u"Couldn\u2019t access gone.txt. Try the file picker."_s}},
        WayCase{"pasted", Way::pasted, {u"-gone.png"_s, u"shot.png"_s}, {u"shot.png"_s}, {}}),
    [](const auto &c) { return std::string(c.param.name); });

// The result of paste tells the field what to do: false means that it should insert the
// clipboard's text itself, true that the part has dealt with the paste.
TEST_F(AttachmentsPart, APasteLeavesTheTextToTheFieldAndKeepsAPictureAsAPrivateCopy)
{
    clipboard.plain = u"just words"_s;
    EXPECT_FALSE(part->paste());
    EXPECT_TRUE(part->pending().isEmpty());

    // The words are still on the clipboard, so this also shows that a picture wins over text. The
    // hex escape ends at "P", which is not a hex digit; a digit or a letter from A to F there
    // would become part of it.
    clipboard.png = "\x89PNG picture";
    EXPECT_TRUE(part->paste());
    ASSERT_EQ(names(), QStringList{u"image.png"_s});
    const QString copy = part->pending().at(0).file.path;
    // Takes the last folder name in the path: the copy has a folder of its own, whose name starts
    // with the prefix.
    EXPECT_TRUE(QFileInfo(copy).absolutePath().section(u'/', -1).startsWith(u"osvara-paste-"_s));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x89PNG picture"));
    EXPECT_EQ(uploadNames(), QStringList{u"image.png"_s});

    // Its copy goes with its chip.
    part->remove(copy);
    // The folder made for the copy must go too, not just the picture in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));

    dir.remove(); // no room for another copy
    // Still true although the copy failed: the part has answered with an error, so the field must
    // not paste the text as well.
    EXPECT_TRUE(part->paste());
    EXPECT_EQ(errors, QStringList{u"Couldn\u2019t paste this item. Try the file picker."_s});
    EXPECT_TRUE(part->pending().isEmpty());
}

// Drives two uploads out of step: the first reports progress, the second succeeds, and then the
// first fails. After each step the other chip is looked at too, so a result applied to the wrong
// one would show.
TEST_F(AttachmentsPart, EachUploadsOutcomeReachesOnlyItsChip)
{
    const QString a = writeFile(u"a.txt"_s);
    const QString b = writeFile(u"b.txt"_s);
    part->attachPaths({a, b});
    ASSERT_EQ(uploads.uploads.size(), 2);

    // Reports half done under the upload id "mp-a", the id the retry is later expected to resume
    // with.
    uploads.uploads[0].stage(a, ChatUploadPhase::uploading, 0.5, u"mp-a"_s);
    EXPECT_EQ(chip(u"a.txt"_s).uploadStage, AttachmentUploadStage::uploading);
    EXPECT_DOUBLE_EQ(chip(u"a.txt"_s).uploadProgress, 0.5);
    EXPECT_EQ(chip(u"b.txt"_s).uploadStage, AttachmentUploadStage::preparing);

    uploads.succeed(1);
    ASSERT_TRUE(osvara::test::waitFor([&] { return chip(u"b.txt"_s).uploadedAttachment.has_value(); }));
    EXPECT_EQ(chip(u"b.txt"_s).uploadedAttachment->attachmentId, u"att-b.txt"_s);
    // One upload is done, but the part as a whole stays busy and unready as long as the other is
    // running.
    EXPECT_TRUE(part->isUploading());
    EXPECT_TRUE(part->hasUnready());

    // The failure is marked retryable and carries the same upload id. The user's message and the
    // failure report must both appear, once each.
    uploads.fail(0, ChatUploadException{u"The network dropped"_s, true, u"mp-a"_s});
    ASSERT_TRUE(osvara::test::waitFor([&] { return !chip(u"a.txt"_s).isUploading; }));
    EXPECT_EQ(chip(u"a.txt"_s).uploadStage, AttachmentUploadStage::failed);
    EXPECT_EQ(chip(u"a.txt"_s).error, u"The network dropped"_s);
    EXPECT_TRUE(chip(u"a.txt"_s).retryable);
    EXPECT_EQ(errors, QStringList{u"The network dropped"_s});
    EXPECT_EQ(reported, QStringList{u"The network dropped"_s});
    // A failed upload no longer counts as running, though its chip stays in the list with its
    // error so that it can be retried.
    EXPECT_FALSE(part->isUploading());
    EXPECT_EQ(names(), (QStringList{u"a.txt"_s, u"b.txt"_s}));

    // A retry resumes the multipart upload; a second one while it runs asks for nothing.
    part->retry(a);
    part->retry(a);
    // Two uploads from before and one from the two retries make three. A fourth would mean that
    // the same file was being uploaded twice.
    ASSERT_EQ(uploads.uploads.size(), 3);
    EXPECT_EQ(uploads.uploads.at(2).path, a);
    EXPECT_EQ(uploads.uploads.at(2).resumeId, u"mp-a"_s);
    // The old error must go as soon as the retry starts, not when it ends.
    EXPECT_EQ(chip(u"a.txt"_s).error, std::nullopt);
    EXPECT_EQ(chip(u"a.txt"_s).uploadStage, AttachmentUploadStage::preparing);
}

TEST_F(AttachmentsPart, ASendTakesTheListKeepsItsCopiesAndARefusalBringsItBackAfterTheNewOnes)
{
    clipboard.png = "\x89PNG";
    ASSERT_TRUE(part->paste());
    const QString pasted = part->pending().at(0).file.path;
    part->attachPaths({writeFile(u"a.txt"_s)});
    // Holds image.png and then a.txt, the order in which they were attached.
    const QList<PendingComposerAttachment> before = part->pending();

    QSignalSpy changed(part.get(), &ComposerAttachments::changed);
    // Hands the chips over and empties the list in one step. The pasted picture's file stays on
    // disk, although no chip in the list refers to it any more.
    const QList<PendingComposerAttachment> sent = part->takeForSend();
    EXPECT_EQ(sent, before);
    EXPECT_TRUE(part->pending().isEmpty());
    // The owner shows the send's change once, with the field's.
    EXPECT_EQ(changed.count(), 0);

    // A removal meanwhile discards unused copies, never the sent one: the message still reads it.
    const QString c = writeFile(u"c.txt"_s);
    part->attachPaths({writeFile(u"b.txt"_s), c});
    part->remove(c);
    EXPECT_TRUE(QFileInfo::exists(pasted));

    const int shown = changed.count();
    // The list handed back repeats b.txt, which is still pending, to check that a chip is not
    // added twice. Pending [b] with [image, a, b] brought back gives [b, image, a].
    part->restore(sent + QList<PendingComposerAttachment>{part->pending().at(0)});
    // Like the send, bringing chips back is silent; the caller has to announce it.
    EXPECT_EQ(changed.count(), shown);
    EXPECT_EQ(names(), (QStringList{u"b.txt"_s, u"image.png"_s, u"a.txt"_s}));

    // Ends the part's hold on the copies, so a pasted file still needed by a message must be read
    // before this.
    part->dispose();
    EXPECT_FALSE(QFileInfo::exists(pasted));
}

// Removing one file must cancel its own token and leave the other upload running. Results that
// arrive after a removal or a dispose are dropped without a message or a signal.
TEST_F(AttachmentsPart, ARemovedUploadEndsSilentlyAndDisposeCancelsTheRest)
{
    const QString a = writeFile(u"a.txt"_s);
    const QString b = writeFile(u"b.txt"_s);
    part->attachPaths({a, b});
    ASSERT_EQ(uploads.uploads.size(), 2);

    part->remove(a);
    EXPECT_TRUE(uploads.uploads.at(0).token->isCancelled());
    EXPECT_FALSE(uploads.uploads.at(1).token->isCancelled());
    EXPECT_EQ(names(), QStringList{u"b.txt"_s});
    // A cancelled upload still finishes with an exception. It is marked retryable here, and even
    // so must not reach the user or the failure report.
    uploads.fail(0, ChatUploadException{u"Attachment removed"_s, true, {}});
    // Lets queued deliveries run, so that the empty lists below are not merely early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(reported.isEmpty());

    part->dispose();
    EXPECT_TRUE(uploads.uploads.at(1).token->isCancelled());
    // Made after dispose to count only what follows it: a late success and a new attach, neither
    // of which may announce a change.
    QSignalSpy changed(part.get(), &ComposerAttachments::changed);
    uploads.succeed(1);
    QCoreApplication::processEvents();
    part->attachPaths({writeFile(u"c.txt"_s)});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(uploads.uploads.size(), 2);
    // Dispose cancels the upload but leaves its chip in the list, and c.txt is not added.
    EXPECT_EQ(names(), QStringList{u"b.txt"_s});
}

} // namespace
} // namespace osvara::chat::test
