#pragma once
// The composer's fixed rules: its limits, the file types it takes, the names it gives dropped files,
// the chips' texts and the choice of its action button.
#include "feature/chat/controller/composer/composer_state.h"
#include "feature/chat/model/pending_composer_attachment.h"

#include <QString>
#include <QStringList>

namespace osvara::chat::composer_rules {

inline constexpr int maxAttachments = 4;
inline constexpr qint64 maxFileBytes = 262'144'000; // 250 MB
inline constexpr int maxTextLength = 8000;
inline constexpr int typingEmphasisMs = 1200;

// The 37 extensions, lower case, in their fixed order.
const QStringList &allowedExtensions();
// The text after the path's last ".", trimmed and lower-cased; empty without one or when it ends the path.
QString extensionOf(const QString &path);
// The path's last segment after "/" (the whole path without one).
QString nameOf(const QString &path);
// The last segment with every character but A-Z, a-z, 0-9, ".", "_" and "-" replaced by "_".
QString dropNameOf(const QString &path);
// A path the chip draws as a picture.
bool looksLikeImage(const QString &path);
// "0 B", "1.5 KB", "250 MB", ...
QString formatBytes(qint64 bytes);
// The file row's status line: the error, "Preparing 12%", "Finalizing video…", "Uploading 46%" or
// "Ready - 2.4 MB".
QString attachmentStatus(const PendingComposerAttachment &attachment);
// Name filters for a file dialog: every allowed extension, or only pictures and videos.
QStringList fileDialogFilters(const QStringList &extensions);
QStringList mediaDialogFilters();
// Pictures only: what stands in for a camera on the desktop.
QStringList imageDialogFilters();

// What chooses the action button's face.
struct ActionInputs {
    bool hasContent = false;
    bool uploading = false;  // some attachment uploads
    bool unready = false;    // some attachment has no uploaded payload
    bool processing = false; // the assistant works in the open conversation
    bool sending = false;
    bool stopping = false;
};
ComposerAction::Value actionFor(const ActionInputs &in);
QString actionLabel(ComposerAction::Value action);

} // namespace osvara::chat::composer_rules
