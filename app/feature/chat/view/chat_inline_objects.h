#pragma once

#include "render/inline_object_source.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <memory>

namespace osvara::chat {

class LinkMetadataCell;
class LinkMetadataStore;

// The chat's inline objects for one Markdown view: source chips for links whose text names their
// site (never in the user's own text), and answer images inside running text. A chip holds its
// address in the registered link-metadata store for the life of the view and shows the site icon
// once known; an image shows at its loaded size. Their pictures come from ChatInlineImageProvider.
// Chips and images are pictures inside the rich text, not items laid over it: Qt's text layout then
// places, wraps and centres them with the words as the text grows, and the anchor around each
// picture carries its tap to the view's link policy.
class ChatInlineObjects : public rillmark::InlineObjectSource {
    Q_OBJECT
public:
    static constexpr auto providerId = "osvarachat";

    // Over the link-metadata store boot provided (see link_metadata_source.h).
    explicit ChatInlineObjects(QObject *parent = nullptr);
    // Over the given store; none leaves the chips without titles and icons.
    ChatInlineObjects(std::shared_ptr<LinkMetadataStore> store, QObject *parent);
    ~ChatInlineObjects() override;

    void setUserContent(bool on);
    void setRenderImages(bool on);
    // The theme the pictures are drawn for; a change gives every picture a new address.
    void setDark(bool dark);

    std::optional<rillmark::InlineObject> linkChip(const QString &text, const QUrl &url) override;
    std::optional<rillmark::InlineObject> inlineImage(const QString &alt, const QString &url) override;
    bool imageLinkOpens(const QString &url) override;

private:
    std::shared_ptr<LinkMetadataCell> hold(const QString &url);
    void watchImage(const QString &url);
    void scheduleChanged();

    bool _userContent = false;
    bool _renderImages = true;
    bool _dark = true;
    std::shared_ptr<LinkMetadataStore> _store;
    QHash<QString, std::shared_ptr<LinkMetadataCell>> _holds;
    QSet<QString> _images;
    // Label widths: chips are asked for on every frame of a reveal.
    QHash<QString, QSizeF> _chipSizes;
    QTimer _changedTimer;
};

} // namespace osvara::chat
