/*
 * Pure functions that turn paths, sizes and flags into the composer's texts and choices. They keep
 * no state beyond one constant list, so they can be called in any order, and the path helpers work
 * on the string alone without touching the disk. The status line takes its size text from
 * formatBytes, and the dialog filters are built from the same "*.ext" patterns.
 */
#include "feature/chat/controller/composer/composer_rules.h"

#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat::composer_rules {

const QStringList &allowedExtensions()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Entries have the form extensionOf returns: lower case, without the dot.
    static const QStringList list{u"png"_s,  u"jpg"_s, u"jpeg"_s, u"jfif"_s, u"webp"_s, u"gif"_s,  u"heic"_s,
                                  u"heif"_s, u"tif"_s, u"tiff"_s, u"bmp"_s,  u"svg"_s,  u"pdf"_s,  u"docx"_s,
                                  u"pptx"_s, u"xls"_s, u"xlsx"_s, u"txt"_s,  u"md"_s,   u"html"_s, u"htm"_s,
                                  u"csv"_s,  u"tsv"_s, u"json"_s, u"yaml"_s, u"yml"_s,  u"mp3"_s,  u"wav"_s,
                                  u"m4a"_s,  u"aac"_s, u"flac"_s, u"ogg"_s,  u"opus"_s, u"mp4"_s,  u"mov"_s,
                                  u"webm"_s, u"mkv"_s};
    return list;
}

QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A final dot leaves nothing to return: "notes." gives an empty extension, just as "notes"
    // does.
    if (dot < 0 || dot == path.size() - 1)
        return {};
    return path.mid(dot + 1).trimmed().toLower();
}

QString nameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString dropNameOf(const QString &path)
{
    QString name = nameOf(path);
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        // Tested per UTF-16 unit, so the length stays the same: "my plan.pdf" becomes
        // "my_plan.pdf", and an emoji of two units becomes "__". Different names can therefore end
        // up equal.
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'_' || u == u'-';
        if (!kept)
            c = u'_';
    }
    return name;
}

bool looksLikeImage(const QString &path)
{
    const QString p = path.toLower();
    // Narrower than allowedExtensions: tif, tiff, bmp and svg are accepted as attachments but not
    // drawn as pictures.
    for (const auto *ending : {".png", ".jpg", ".jpeg", ".jfif", ".gif", ".webp", ".heic", ".heif"})
        if (p.endsWith(QLatin1StringView(ending)))
            return true;
    return false;
}

QString formatBytes(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    double v = double(bytes);
    int i = 0;
    // The bound on i keeps larger sizes in GB, the last unit. 262,144,000 is divided twice to 250
    // and reads "250 MB"; 1,536 is divided once and reads "1.5 KB".
    while (v >= 1024 && i < 3) {
        v /= 1024;
        ++i;
    }
    const int decimals = (v >= 100 || i == 0) ? 0 : 1;
    return QString::number(v, 'f', decimals) + u' ' + QLatin1StringView(units[i]);
}

QString attachmentStatus(const PendingComposerAttachment &a)
{
    // The error outranks the upload state, so a failed file shows no percentage.
    if (a.error)
        return *a.error;
    if (a.isUploading) {
        const int n = int(std::round(std::clamp(a.uploadProgress * 100, 0.0, 100.0)));
        if (a.uploadStage == AttachmentUploadStage::preparing)
            return u"Preparing "_s + QString::number(n) + u'%';
        if (a.uploadStage == AttachmentUploadStage::finalizing)
            return u"Finalizing video…"_s;
        return u"Uploading "_s + QString::number(n) + u'%';
    }
    return u"Ready - "_s + formatBytes(a.file.size);
}

QStringList fileDialogFilters(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &e : extensions)
        patterns << u"*."_s + e;
    return {u"Supported files ("_s + patterns.join(u' ') + u')'};
}

QStringList mediaDialogFilters()
{
    QStringList patterns;
    for (const auto *e : {"png", "jpg", "jpeg", "jfif", "webp", "gif", "heic", "heif", "tif", "tiff", "bmp",
                          "svg", "mp4", "mov", "webm", "mkv"})
        patterns << u"*."_s + QLatin1StringView(e);
    return {u"Photos and videos ("_s + patterns.join(u' ') + u')'};
}

QStringList imageDialogFilters()
{
    QStringList patterns;
    for (const auto *e : {"png", "jpg", "jpeg", "jfif", "webp", "gif", "heic", "heif", "tif", "tiff", "bmp"})
        patterns << u"*."_s + QLatin1StringView(e);
    return {u"Photos ("_s + patterns.join(u' ') + u')'};
}

ComposerAction::Value actionFor(const ActionInputs &in)
{
    // Tested before the content, so typed text does not bring up Send while the assistant works.
    if (in.processing)
        return in.stopping ? ComposerAction::Stopping : ComposerAction::Stop;
    if (!in.hasContent)
        return ComposerAction::Speak;
    // Content alone is not enough: one attachment still uploading or without its payload disables
    // sending for the whole message.
    const bool canSend = !in.uploading && !in.unready && !in.sending && !in.stopping;
    return canSend ? ComposerAction::Send : ComposerAction::SendDisabled;
}

QString actionLabel(ComposerAction::Value action)
{
    switch (action) {
    case ComposerAction::Speak:
        return u"Speak message"_s;
    case ComposerAction::Send:
    case ComposerAction::SendDisabled:
        return u"Send message"_s;
    case ComposerAction::Stop:
        return u"Stop response"_s;
    case ComposerAction::Stopping:
        return u"Stopping…"_s;
    }
    return {};
}

} // namespace osvara::chat::composer_rules
