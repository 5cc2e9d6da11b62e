// The chips' byte sizes and the picture test of a path.
#include "feature/chat/controller/composer/composer_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// Pins two helpers of the composer's rules with literal cases: the text a byte count is shown as,
// and which path endings count as pictures.
TEST(ComposerRules, BytesAreShownInTheLargestUnitUpToGigabytes)
{
    // The last case is five terabytes and still reads in gigabytes, 5 * 1024 = 5120. One decimal
    // shows at 1536 bytes (1536 / 1024 = 1.5) but none at 102400, which reads 100 KB.
    const QList<std::pair<qint64, QString>> cases{{0, u"0 B"_s},
                                                  {1023, u"1023 B"_s},
                                                  {1024, u"1.0 KB"_s},
                                                  {1536, u"1.5 KB"_s},
                                                  {102400, u"100 KB"_s},
                                                  {1048576, u"1.0 MB"_s},
                                                  {262144000, u"250 MB"_s},
                                                  {5LL * 1024 * 1024 * 1024 * 1024, u"5120 GB"_s}};
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(composer_rules::formatBytes(bytes), text) << bytes;
}

TEST(ComposerRules, OnlyTheCommonPictureTypesLookLikeImages)
{
    // The upper-case ending passes, so the comparison must not depend on case.
    EXPECT_TRUE(composer_rules::looksLikeImage(u"/a/Photo.HEIC"_s));
    EXPECT_TRUE(composer_rules::looksLikeImage(u"/a/b.png"_s));
    EXPECT_FALSE(composer_rules::looksLikeImage(u"/a/b.tiff"_s));
    EXPECT_FALSE(composer_rules::looksLikeImage(u"/a/b.svg"_s));
    EXPECT_EQ(composer_rules::allowedExtensions().size(), 37);
}

} // namespace
} // namespace osvara::chat
