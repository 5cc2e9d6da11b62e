#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <limits>

// Inline Markdown of one block (paragraph, heading, table cell) as Qt rich text, laid out by Qt's
// text layout. Links carry their address as the anchor; the view decides whether one may open.
namespace rillmark {

class InlineObjectSource;

struct InlineStyle {
    QColor textColor{0xC5, 0xC9, 0xD2};
    QColor linkColor{0x7C, 0xC4, 0xFF};
    QColor codeBackground{0x2A, 0x2D, 0x33};
    QColor mutedColor{0x8E, 0x93, 0x9C};
    // Images inside running text show as image links, never fetched (user messages).
    bool imagesAsLinks = false;
    bool operator==(const InlineStyle &) const = default;
};

// The reveal of newly streamed words: characters before prevContentLength show fully, the words after
// fade in one after another.
struct RevealState {
    bool streaming = false;
    int prevContentLength = 0;
    double elapsedMs = std::numeric_limits<double>::infinity();
    int durationMs = 150;
    int staggerMs = 40;
};

struct InlineHtml {
    QString html;
    int visibleLength = 0;
    // The inline objects in text order: {kind ("chip" or "image"), anchor, name, source, width, height}.
    QVariantList objects;
};

// Anchor prefix of an inline image; the rest is the image's address.
inline constexpr auto kImageAnchorPrefix = u"rillmark-image:";

// Links and images that `objects` answers for become pictures in the line, wrapped in their anchor.
InlineHtml buildInlineHtml(QStringView text, const InlineStyle &style, const RevealState &reveal = {},
                           InlineObjectSource *objects = nullptr);

// Runs of non-white space ("\S+").
int animatedSegmentCount(QStringView text);
// 150 for at most one word, else 150 + 40 per further word.
int inlineRevealDurationMs(QStringView text);

} // namespace rillmark
