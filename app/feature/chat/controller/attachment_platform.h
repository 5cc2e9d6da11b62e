#pragma once
// AttachmentPlatform: the desktop services behind saving and sharing attachments. The view layer
// installs the save and folder dialogs; sharing copies the files' links, as the desktop has no
// share sheet.
#include "core/async/future.h"

#include <QString>
#include <QStringList>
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

// Copies the files' links to the clipboard; dialogs answer "dismissed" until the view layer
// installs its own with setDialogs.
class DesktopAttachmentPlatform final : public AttachmentPlatform {
public:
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
