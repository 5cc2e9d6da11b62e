/*
 * Derives the label, extension, size text and icon colour of a file from its name and byte count;
 * apart from a constant colour table nothing is kept between calls. There are two notions of
 * extension: attachmentExtension yields a word to display ("PDF"), fileIconExtension the dotted
 * form that fileIconColor uses as its key. They disagree on names such as ".env", which gives
 * "ENV" in the first and nothing in the second.
 */
#include "feature/chat/model/attachment_file_text.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::chat::attachment_text {

QString attachmentLabel(const QString &source)
{
    const QString t = source.trimmed();
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text.
    const QString last = t.mid(t.lastIndexOf(u'/') + 1);
    return last.isEmpty() ? u"Unknown file"_s : last;
}

QString attachmentExtension(const QString &name)
{
    const QStringList parts = name.split(u'.');
    if (parts.size() > 1)
        return parts.last().toUpper();
    return u"File"_s;
}

std::optional<QString> formatAttachmentSize(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 1)
        return std::nullopt;
    static const char16_t *units[] = {u"B", u"KB", u"MB", u"GB"};
    double value = double(*bytes);
    int index = 0;
    // 1536 becomes 1.5 at index 1, "1.5 KB"; 153600 becomes "150 KB", without a decimal from 100
    // on. The index stops at GB, the last unit, so larger sizes just grow in number.
    while (value >= 1024 && index < 3) {
        value /= 1024;
        ++index;
    }
    const QString number =
        index == 0 || value >= 100 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
    return number + u' ' + QString::fromUtf16(units[index]);
}

QString fileIconExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot);
}

QString fileIconColor(const QString &extension)
{
    static const QHash<QString, QString> colours = [] {
        QHash<QString, QString> map;
        const auto add = [&map](const QString &colour, std::initializer_list<const char16_t *> extensions) {
            for (const char16_t *e : extensions)
                map.insert(QString::fromUtf16(e), colour);
        };
        add(u"#F44336"_s, {u".pdf"});
        add(u"#2196F3"_s, {u".doc", u".docx", u".odt", u".rtf"});
        add(u"#FF9800"_s, {u".ppt", u".pptx", u".odp"});
        add(u"#8BC34A"_s, {u".xls", u".xlsx", u".csv", u".ods"});
        add(u"#4CAF50"_s, {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".webp", u".svg"});
        add(u"#9C27B0"_s, {u".mp3", u".wav", u".aac", u".ogg", u".flac"});
        add(u"#673AB7"_s, {u".mp4", u".mov", u".avi", u".mkv", u".webm"});
        add(u"#795548"_s, {u".zip", u".rar", u".7z", u".tar", u".gz", u".bz2"});
        add(u"#3F51B5"_s, {u".dart", u".java", u".kt", u".cpp", u".c", u".py", u".js", u".ts", u".html",
                           u".css", u".json", u".xml", u".yaml", u".yml", u".sh", u".bat"});
        add(u"#616161"_s, {u".txt", u".log", u".ini", u".cfg"});
        return map;
    }();
    // Brings the text into the form of the table's keys: "PDF" becomes ".pdf". An empty extension
    // becomes ".", which is not in the table and gets the grey default.
    QString key = extension.toLower();
    if (!key.startsWith(u'.'))
        key.prepend(u'.');
    return colours.value(key, u"#9E9E9E"_s);
}

QString fileDetailLine(const QString &name, std::optional<qint64> bytes)
{
    QStringList parts;
    // A name with a trailing dot has an empty extension; skipping it avoids a line that starts
    // with the separator.
    if (const QString ext = attachmentExtension(name); !ext.isEmpty())
        parts << ext;
    if (const auto size = formatAttachmentSize(bytes))
        parts << *size;
    return parts.join(u" · "_s);
}

} // namespace osvara::chat::attachment_text
