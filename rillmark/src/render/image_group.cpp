/*
 * Reads neighbouring paragraphs of the parsed blocks as one group of images. readImageGroup has
 * readImageItem read an item at a block index and gets back the index just past it, where the next
 * read starts, until one fails. Each read works on a paragraph's trimmed, non-empty lines and may
 * look into the following paragraphs for the image or its caption. Only the compiled patterns
 * outlive a call.
 */
#include "render/image_group.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

const QRegularExpression &imageRe()
{
    // Group 1 is the alt text, group 2 the address, which ends at white space or a closing
    // parenthesis; a quoted title is matched but not captured.
    static const QRegularExpression re(uR"(^!\[([^\]]*)\]\((https?://[^\s)]+)(?:\s+"[^"]*")?\)$)"_s);
    return re;
}

const QRegularExpression &boldTitleRe()
{
    static const QRegularExpression re(uR"(^\*\*(.{2,90})\*\*$)"_s);
    return re;
}

QStringList linesOf(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

const ParagraphNode *paragraphAt(const AstNodeList &blocks, size_t i)
{
    if (i >= blocks.size() || blocks[i]->kind() != NodeKind::Paragraph)
        return nullptr;
    return static_cast<const ParagraphNode *>(blocks[i].get());
}

bool isCaption(const QString &line)
{
    // A line opening with two asterisks is no caption, as it may be the title of the next item.
    return line.startsWith(u'[') || line.startsWith(u"Photo:") || line.startsWith(u"Image source") ||
           (line.startsWith(u'*') && !line.startsWith(u"**"));
}

// With a title in block 4, the image in 5 and a caption in 6, the returned index is 7.
std::optional<std::pair<size_t, MarkdownImageGroupItem>> readImageItem(const AstNodeList &blocks, size_t i)
{
    const ParagraphNode *para = paragraphAt(blocks, i);
    if (!para)
        return std::nullopt;
    size_t imageIndex = i;
    QStringList lines = linesOf(para->text());
    std::optional<QString> title;
    if (lines.size() == 1) {
        const auto m = boldTitleRe().match(lines.first());
        if (m.hasMatch()) {
            if (const ParagraphNode *next = paragraphAt(blocks, i + 1)) {
                title = m.captured(1);
                imageIndex = i + 1;
                lines = linesOf(next->text());
            }
        }
    }
    if (lines.isEmpty())
        return std::nullopt;
    qsizetype imageLine = 0;
    if (lines.size() >= 2) {
        const auto m = boldTitleRe().match(lines.first());
        if (m.hasMatch()) {
            imageLine = 1;
            // A title from a paragraph of its own wins over this one.
            if (!title)
                title = m.captured(1);
        }
    }
    const QString line = lines[imageLine];
    const auto image = matchStandaloneImage(line);
    if (!image && line != u"Image unavailable")
        return std::nullopt;
    // At most one line may follow the image; with more, the paragraph is not an item.
    const qsizetype after = lines.size() - imageLine - 1;
    if (after > 1)
        return std::nullopt;
    MarkdownImageGroupItem item;
    item.alt = image ? image->alt : (title ? *title : u"Image"_s);
    item.title = title ? *title : (!item.alt.isEmpty() ? item.alt : u"Image"_s);
    if (image)
        item.url = image->url;
    size_t end = imageIndex + 1;
    // A line in the image's own paragraph is the caption whatever it says; a separate paragraph
    // must be a single line that isCaption accepts.
    if (after == 1) {
        item.caption = lines[imageLine + 1];
    } else if (const ParagraphNode *next = paragraphAt(blocks, imageIndex + 1)) {
        const QStringList nextLines = linesOf(next->text());
        if (nextLines.size() == 1 && isCaption(nextLines.first())) {
            item.caption = nextLines.first();
            end = imageIndex + 2;
        }
    }
    return std::make_pair(end, item);
}

} // namespace

std::optional<StandaloneImage> matchStandaloneImage(QStringView line)
{
    // The pattern's own start, tested before the text is copied for it: a long paragraph is not one.
    if (!line.startsWith(u"!["))
        return std::nullopt;
    const auto m = imageRe().match(line.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return StandaloneImage{m.captured(1).trimmed(), m.captured(2)};
}

std::optional<ImageGroupMatch> readImageGroup(const AstNodeList &blocks, size_t start)
{
    auto first = readImageItem(blocks, start);
    if (!first)
        return std::nullopt;
    ImageGroupMatch match;
    match.items << first->second;
    size_t index = first->first;
    // Each item ends past the index it was read at, so the loop advances.
    while (index < blocks.size()) {
        auto next = readImageItem(blocks, index);
        if (!next)
            break;
        match.items << next->second;
        index = next->first;
    }
    match.endIndex = index;
    match.allClosed = true;
    // Title and caption paragraphs count too: one still open leaves the group open.
    for (size_t k = start; k < index && k < blocks.size(); ++k)
        match.allClosed = match.allClosed && blocks[k]->closed();
    return match;
}

} // namespace rillmark
