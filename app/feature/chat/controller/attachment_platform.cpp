/*
 * Answers the save and folder requests through installed callbacks and shares files by placing
 * them on the clipboard in several formats at once. Results come back as futures, and those made
 * here are already finished when returned.
 */
#include "feature/chat/controller/attachment_platform.h"

#include "core/toast/qent_toast.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::chat {

// Passing an empty function brings back the "dismissed" answer for that dialog.
void DesktopAttachmentPlatform::setDialogs(ChooseFile chooseFile, ChooseFolder chooseFolder)
{
    _chooseFile = std::move(chooseFile);
    _chooseFolder = std::move(chooseFolder);
}

core::Future<std::optional<QString>> DesktopAttachmentPlatform::chooseSaveFile(const QString &title,
                                                                               const QString &proposedName)
{
    if (!_chooseFile)
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    return _chooseFile(title, proposedName);
}

core::Future<std::optional<QString>> DesktopAttachmentPlatform::chooseFolder()
{
    if (!_chooseFolder)
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    return _chooseFolder();
}

QString DesktopAttachmentPlatform::copiedMessage(qsizetype count)
{
    const QString what = count == 1 ? u"1 file"_s : QString::number(count) + u" files"_s;
    return what + u" copied. Paste into a file manager, mail or chat app to share."_s;
}

core::Future<bool> DesktopAttachmentPlatform::share(const QStringList &files)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // The cast gives null when the application has no GUI, and then there is no clipboard to use.
    if (files.isEmpty() || !app || !app->clipboard())
        return core::Future<bool>::ready(false);
    QList<QUrl> urls;
    QStringList paths;
    // The clipboard is set only after the whole list has passed, so a failed share leaves its
    // content as it was.
    for (const QString &file : files) {
        const QFileInfo info(file);
        // A file deleted since it was prepared would paste as nothing.
        if (!info.isFile())
            return core::Future<bool>::ready(false);
        urls << QUrl::fromLocalFile(info.absoluteFilePath());
        paths << info.absoluteFilePath();
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    QByteArray copied = "copy";
    for (const QUrl &url : urls)
        copied += '\n' + url.toEncoded();
    data->setData(u"x-special/gnome-copied-files"_s, copied);
    data->setText(paths.join(u'\n'));
    // The clipboard takes ownership of data, so it is not deleted here.
    app->clipboard()->setMimeData(data);
    core::QentToast::showSuccess(copiedMessage(files.size()));
    return core::Future<bool>::ready(true);
}

} // namespace osvara::chat
