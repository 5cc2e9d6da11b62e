#pragma once

#include "parser/inline_tokenizer.h"
#include "render/rillmark_palette.h"

#include <QColor>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <limits>

// Inline Markdown of one block (paragraph, heading, table cell) as Qt rich text, laid out by Qt's
// text layout. Links carry their address as the anchor; the view decides whether one may open.
namespace rillmark {

class InlineObjectSource;

// The view binds every colour onto its document; these defaults serve a document no view shows.
struct InlineStyle {
    QColor textColor = RillmarkPalette::text();
    QColor linkColor = RillmarkPalette::link();
    QColor codeBackground{0x2A, 0x2D, 0x33};
    QColor mutedColor = RillmarkPalette::muted();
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
    // The new words are drawn in full and listed in `fadingStarts`/`fadingEnds`, for a cover over
    // them to fade: a tick of the reveal then changes no rich text.
    bool covered = false;
};

struct InlineHtml {
    QString html;
    int visibleLength = 0;
    // The inline objects in text order: {kind ("chip" or "image"), anchor, name, source, width, height}.
    QVariantList objects;
    // Units at the beginning of `html` before the first word still fading in: a further tick of the
    // reveal leaves them as they are (all of it when nothing fades).
    qsizetype steadyLength = 0;
    // With a covered reveal: where each word still fading in begins and ends in `html`, in order.
    QList<int> fadingStarts;
    QList<int> fadingEnds;
};

// Anchor prefix of an inline image; the rest is the image's address.
inline constexpr auto kImageAnchorPrefix = u"rillmark-image:";

// What a build keeps so that the next build of a longer text that begins alike (a growing paragraph)
// makes only the rich text after the last line break that nothing later can change. Kept only where
// every word before it shows in full and no inline object stands there.
struct InlineHtmlResume {
    QString text; // the text up to the point
    InlineResumePoint point;
    QString html; // its first `htmlLength` units: the rich text of the tokens before the point
    qsizetype htmlLength = 0;
    int strong = 0, emphasis = 0, strike = 0, offset = 0;
    InlineStyle style;
    // The rich texts of the last builds and how many of their first units are `html`'s: one that is
    // neither shown any more nor `html` itself takes the next build's text in place, so a growing
    // paragraph's build copies none of its kept part.
    static constexpr int kRecent = 3;
    QString recent[kRecent];
    qsizetype recentAlike[kRecent] = {};
};

// Links and images that `objects` answers for become pictures in the line, wrapped in their anchor.
// With `resume`, the build starts from it where it still holds and leaves the new resume point in it;
// the result is the same as without.
InlineHtml buildInlineHtml(QStringView text, const InlineStyle &style, const RevealState &reveal = {},
                           InlineObjectSource *objects = nullptr, InlineHtmlResume *resume = nullptr);

// Runs of non-white space ("\S+").
int animatedSegmentCount(QStringView text);
// 150 for at most one word, else 150 + 40 per further word.
int inlineRevealDurationMs(QStringView text);

} // namespace rillmark
