#pragma once
// AttachmentStripLayout: the arrangement of a message's attachments inside its bubble: nothing, a
// single attachment shown large, or a bundle of a mosaic (at most three tiles, the third counting
// the rest), audio cards and the first two file rows with "View all N files".
#include "feature/chat/controller/attachment/attachment_entry_value.h"
#include "feature/chat/controller/attachment/strip_layout.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// A message's attachments as the strip reads them: one entry per locator, in message order.
QVariantList attachmentEntriesOf(const QStringList &locators, const QList<ChatAttachmentPayloadDto> &items);

class AttachmentStripLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList attachments READ attachments WRITE setAttachments NOTIFY changed FINAL)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::StripLayout::Value layout READ layout WRITE setLayout NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::StripArrangement::Value arrangement READ arrangement NOTIFY changed FINAL)
    Q_PROPERTY(double width READ width NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::AttachmentEntryValue single READ single NOTIFY changed FINAL)
    Q_PROPERTY(double singleHeight READ singleHeight NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList visualEntries READ visualEntries NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList mosaicTiles READ mosaicTiles NOTIFY changed FINAL)
    Q_PROPERTY(double mosaicHeight READ mosaicHeight NOTIFY changed FINAL)
    Q_PROPERTY(bool mosaicHasVideo READ mosaicHasVideo NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList audioEntries READ audioEntries NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList fileEntries READ fileEntries NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList shownFileEntries READ shownFileEntries NOTIFY changed FINAL)
    Q_PROPERTY(QString viewAllText READ viewAllText NOTIFY changed FINAL)
    Q_PROPERTY(QStringList visualSources READ visualSources NOTIFY changed FINAL)
    Q_PROPERTY(double radiusTop READ radiusTop NOTIFY changed FINAL)
    Q_PROPERTY(double radiusBottom READ radiusBottom NOTIFY changed FINAL)

public:
    explicit AttachmentStripLayout(QObject *parent = nullptr);

    const QVariantList &attachments() const { return _attachments; }
    void setAttachments(const QVariantList &attachments);
    double maxWidth() const { return _maxWidth; }
    void setMaxWidth(double width);
    StripLayout::Value layout() const;
    void setLayout(StripLayout::Value layout);

    StripArrangement::Value arrangement() const;
    double width() const;
    AttachmentEntryValue single() const;
    double singleHeight() const;
    QVariantList visualEntries() const;
    QVariantList mosaicTiles() const;
    double mosaicHeight() const;
    bool mosaicHasVideo() const;
    QVariantList audioEntries() const;
    QVariantList fileEntries() const;
    QVariantList shownFileEntries() const;
    QString viewAllText() const;
    QStringList visualSources() const;
    double radiusTop() const;
    double radiusBottom() const;

    // A user's single picture: its learnt ratio (4/3 before) over the width, at most 224.
    Q_INVOKABLE double adaptiveImageHeight(const QString &source, double width) const;
    // Learns a decoded picture's ratio; true when the height changes.
    Q_INVOKABLE bool reportImageSize(const QString &source, double width, double height);
    Q_INVOKABLE int decodeWidth(double tileWidth, double devicePixelRatio) const;

signals:
    void changed();

private:
    void rebuild();

    QVariantList _attachments;
    double _maxWidth = 320;
    AttachmentLayout _layout = AttachmentLayout::Standard;
    AttachmentPresentation _presentation;
};

} // namespace osvara::chat
