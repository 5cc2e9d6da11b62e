#pragma once
// AttachmentPlatform: the desktop services behind saving and sharing attachments. The view layer
// installs the save and folder dialogs; sharing puts the files on the clipboard, as the desktop
// has no share sheet.
#include "core/async/future.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace osvara::chat {

class AttachmentPlatform {
public:
    virtual ~AttachmentPlatform() = default;
    // The chosen path, or none when the user dismissed the dialog.
    virtual core::Future<std::optional<QString>> chooseSaveFile(const QString &title,
                                                                const QString &proposedName) = 0;
    virtual core::Future<std::optional<QString>> chooseFolder() = 0;
    // Hands the local files on; true once done.
    virtual core::Future<bool> share(const QStringList &files) = 0;
};

// Shares by copying the files to the clipboard as a file list (a "text/uri-list", GNOME's
// "x-special/gnome-copied-files" as a copy, and the paths as plain text), so they paste into a file
// manager, a mail or a chat program, and says so in a toast; a file that is gone fails the share.
// Dialogs answer "dismissed" until the view layer installs its own with setDialogs.
class DesktopAttachmentPlatform final : public AttachmentPlatform {
public:
    // The toast after a share of that many files.
    static QString copiedMessage(qsizetype count);

    using ChooseFile = std::function<core::Future<std::optional<QString>>(const QString &, const QString &)>;
    using ChooseFolder = std::function<core::Future<std::optional<QString>>()>;

    void setDialogs(ChooseFile chooseFile, ChooseFolder chooseFolder);
    core::Future<std::optional<QString>> chooseSaveFile(const QString &title,
                                                        const QString &proposedName) override;
    core::Future<std::optional<QString>> chooseFolder() override;
    core::Future<bool> share(const QStringList &files) override;

private:
    ChooseFile _chooseFile;
    ChooseFolder _chooseFolder;
};

} // namespace osvara::chat
