/*
 * Parses short Markdown texts and checks which runs of blocks readImageGroup takes as an image
 * group, with their titles, captions and end. The cases cover texts that form a group, texts that
 * do not, and a stream that has not finished.
 */
#include "parser/incremental_stream.h"
#include "render/image_group.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

std::optional<ImageGroupMatch> groupOf(const QString &text, bool finish = true, size_t start = 0)
{
    // The stream of the last call is kept until the next one, so the document outlives the
    // returned match. Deleting the initial null pointer does nothing.
    static IncrementalStream *keep = nullptr;
    delete keep;
    keep = new IncrementalStream;
    keep->append(text);
    if (finish)
        keep->finish();
    return readImageGroup(keep->document().children(), start);
}

TEST(ImageGroup, SingleImageIsAGroupOfOne)
{
    const auto g = groupOf(u"![a](https://e.com/a.png)"_s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->items.size(), 1);
    EXPECT_EQ(g->items[0].title, u"a"_s);
    EXPECT_EQ(g->endIndex, 1u);
}

TEST(ImageGroup, BoldTitleParagraphAndCaptionParagraphAreConsumed)
{
    const auto g = groupOf(u"**Lisbon tram**\n\n![tram](https://e.com/t.png)\n\nPhoto: someone\n\nText"_s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->items.size(), 1);
    EXPECT_EQ(g->items[0].title, u"Lisbon tram"_s);
    EXPECT_EQ(g->items[0].caption, u"Photo: someone"_s);
    // Title, image and caption are blocks 0 to 2; endIndex is one past the last, so "Text" stays
    // outside.
    EXPECT_EQ(g->endIndex, 3u);
}

TEST(ImageGroup, TitleOf91CharactersDoesNotCount)
{
    // The overlong bold paragraph is no title, so no group starts at index 0, although an image
    // follows.
    EXPECT_FALSE(groupOf(u"**"_s + QString(91, u'x') + u"**\n\n![a](https://e.com/a.png)"_s));
}

TEST(ImageGroup, UnavailableLineIsAnItemWithoutAddress)
{
    const auto g = groupOf(u"Image unavailable"_s);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->items[0].url);
    EXPECT_EQ(g->items[0].title, u"Image"_s);
}

TEST(ImageGroup, NonHttpAddressAndTwoTrailingLinesAreNoItems)
{
    EXPECT_FALSE(groupOf(u"![a](ftp://e.com/a.png)"_s));
    EXPECT_FALSE(groupOf(u"![a](https://e.com/a.png)\none\ntwo"_s));
}

TEST(ImageGroup, OpenLastImageLeavesTheGroupUnsettled)
{
    // Without finish() the last paragraph is still open, which is what clears allClosed.
    const auto g = groupOf(
        u"![a](https://e.com/a.png)\n\n![b](https://e.com/b.png)\n\n![c](https://e.com/c.png)"_s, false);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->items.size(), 3);
    EXPECT_FALSE(g->allClosed);
}

} // namespace
