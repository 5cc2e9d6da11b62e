#pragma once
// How a message's attachments are arranged: each locator paired with its record and put in
// canonical form, sorted by position, split into pictures and videos, audio and other files; and
// the sizes of the tiles that show them.
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::chat {

struct AttachmentEntry {
    QString source; // the canonical locator
    std::optional<ChatAttachmentPayloadDto> item;
    int order = 0; // index of the locator in the message

    bool isImage() const;
    bool isVideo() const;
    bool isAudio() const;
    bool isCover() const;
    bool isFile() const { return !isImage() && !isVideo() && !isAudio(); }
    bool operator==(const AttachmentEntry &) const = default;
};

struct AttachmentPresentation {
    QList<AttachmentEntry> entries;       // sorted by position, else by locator order
    QList<AttachmentEntry> visualEntries; // images and videos, the first cover in front
    QList<AttachmentEntry> fileEntries;
    QList<AttachmentEntry> audioEntries;

    static AttachmentPresentation from(const QStringList &locators,
                                       const QList<ChatAttachmentPayloadDto> &items);
    // The same from entries already matched and canonical.
    static AttachmentPresentation fromEntries(QList<AttachmentEntry> entries);
};

enum class AttachmentLayout { Standard, UserStandalone, UserCaptioned };

struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomLeft = 0;
    qreal bottomRight = 0;
    bool operator==(const CornerRadii &) const = default;
};

struct MosaicTile {
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
    QString overlayLabel; // "+K" on the third tile when more follow
    bool operator==(const MosaicTile &) const = default;
};

namespace attachment_sizes {

inline constexpr qreal maxStripWidth = 320;
inline constexpr qreal mosaicGap = 4;
inline constexpr qreal singleVideoRadius = 20;
inline constexpr int aspectRatioCacheCapacity = 128;

// The parent's width clamped to 0..320; an unbounded (infinite or not a number) width gives 320.
qreal boundedAttachmentWidth(qreal maxWidth);
// Width over the record's aspect ratio (16/9 without a size), the ratio clamped to 0.8..1.9 and
// the height to 148..210.
qreal videoPosterHeight(const std::optional<ChatAttachmentPayloadDto> &item, qreal width);
// An assistant's single picture: 0.68 of the width, clamped to 180..220.
qreal standardSingleImageHeight(qreal width);
// A user's single picture: width over the ratio clamped to 0.8..1.5, at most 224.
qreal boundedUserSingleImageHeight(qreal aspectRatio, qreal width);
CornerRadii mediaBorderRadius(AttachmentLayout layout);
// The tiles of the first three visual entries in a strip of width W.
QList<MosaicTile> mosaicTiles(int visualCount, qreal width);
// A mosaic tile's corners under the mosaic's rounded outline: each corner that lies on a corner of
// the whole mosaic takes that corner's radius, every other one is square.
CornerRadii mosaicTileCorners(const MosaicTile &tile, QSizeF mosaic, CornerRadii outer);
// The media gallery's frame for an entry of the given pixel size inside the space the dialog gives.
QSizeF lightboxSize(const std::optional<ChatAttachmentPayloadDto> &item, QSizeF space,
                    qreal verticalInsets = 0, bool fullscreen = false);
// Pixels to decode a tile at: its width times the pixel ratio, rounded, clamped to 1..4096.
int decodeWidth(qreal tileWidth, qreal devicePixelRatio);

} // namespace attachment_sizes

// The learnt aspect ratios of single user pictures, by source, oldest evicted past 128 entries.
class AttachmentAspectRatioCache {
public:
    static AttachmentAspectRatioCache &shared();

    std::optional<qreal> ratioOf(const QString &source) const;
    static constexpr qreal defaultRatio = 4.0 / 3.0;
    // Stores width / height clamped to 0.8..1.5; false (nothing stored) for an empty size or a
    // ratio within 0.001 of the current one (the stored one, else 4/3).
    bool update(const QString &source, qreal width, qreal height);
    int size() const { return int(_sources.size()); }
    void clear();

private:
    QStringList _sources; // insertion order
    QHash<QString, qreal> _ratios;
};

} // namespace osvara::chat
