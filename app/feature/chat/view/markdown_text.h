#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Text rules of the chat's Markdown: cleaning before rendering, the link policy, link-only lines,
// the links of a text for its Sources list, and the addresses of its images.
namespace osvara::chat {

// Unwraps code spans that hold only a web address; outside fences, a line starting with "![" that
// is not one complete http(s) image becomes "Image unavailable" (the last line is spared while
// streaming).
QString sanitizeMarkdownText(const QString &text, bool streaming);

// The user's own links: http(s) with a host, mailto and tel with a path.
bool isSafeUserLink(const QUrl &url);
// Links in answers and notes: http(s) with a host and mailto with a path; any other scheme (files,
// scripts, custom handlers, the engine's placeholder) never opens.
bool isSafeAnswerLink(const QUrl &url);
// The link as it is handed to the desktop: a mailto keeps its recipients and only its to, cc, subject
// and body fields (never bcc, attachments or a handler's own fields); any other link is unchanged.
QUrl outgoingLink(const QUrl &url);
// A link whose text names the linked site (a citation), shown as a source chip.
bool isSourceCitation(const QString &text, const QUrl &url);

struct StandaloneLinkBlock {
    qsizetype start = 0;
    qsizetype end = 0;
    QString url;
    std::optional<QString> label;
    double indent = 0;
    bool operator==(const StandaloneLinkBlock &) const = default;
};

struct LinkPreviewTarget {
    QString url;
    std::optional<QString> label;
    bool operator==(const LinkPreviewTarget &) const = default;
};

QList<StandaloneLinkBlock> extractStandaloneLinkBlocks(const QString &text);
QList<LinkPreviewTarget> extractLinkPreviewTargets(const QString &text);
// Addresses of the text's http(s) Markdown images in text order, repeats kept.
QStringList markdownImageUrls(const QString &text);

} // namespace osvara::chat
