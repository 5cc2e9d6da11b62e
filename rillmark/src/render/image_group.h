#pragma once

#include "parser/ast_node.h"

#include <QList>
#include <QString>
#include <optional>

// Runs of image paragraphs (each optionally with a bold title and a caption) that a gallery draws as one.
namespace rillmark {

struct MarkdownImageGroupItem {
    QString title;
    QString alt;
    std::optional<QString> url;
    std::optional<QString> caption;
    bool operator==(const MarkdownImageGroupItem &) const = default;
};

struct ImageGroupMatch {
    QList<MarkdownImageGroupItem> items;
    size_t endIndex = 0;
    bool allClosed = false;
};

struct StandaloneImage {
    QString alt;
    QString url;
};

// A trimmed line that is exactly one image with an http or https address.
std::optional<StandaloneImage> matchStandaloneImage(QStringView line);

std::optional<ImageGroupMatch> readImageGroup(const AstNodeList &blocks, size_t start);

} // namespace rillmark
