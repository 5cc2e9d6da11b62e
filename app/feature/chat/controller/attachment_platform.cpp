#include "feature/chat/controller/attachment_platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace osvara::chat {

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

core::Future<bool> DesktopAttachmentPlatform::share(const QStringList &files)
{
    QStringList links;
    for (const QString &file : files)
        links << QUrl::fromLocalFile(file).toString();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(links.join(QLatin1Char('\n')));
    return core::Future<bool>::ready(true);
}

} // namespace osvara::chat
