#pragma once
// AttachmentEntryValue: one attachment of a message as its tile reads it: where it comes from,
// what it is and the texts and marks the tile shows.
#include "feature/chat/controller/attachment/attachment_kind.h"
#include "feature/chat/model/attachment_presentation.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class AttachmentEntryValue {
    Q_GADGET
    QML_VALUE_TYPE(attachmentEntry)
    Q_PROPERTY(QString source READ source FINAL)
    Q_PROPERTY(osvara::chat::AttachmentKind::Value kind READ kind FINAL)
    Q_PROPERTY(QString fileName READ fileName FINAL)
    // The type the server gave, or "".
    Q_PROPERTY(QString mimeType READ mimeType FINAL)
    Q_PROPERTY(QString title READ title FINAL)
    Q_PROPERTY(QString detail READ detail FINAL)
    Q_PROPERTY(QString iconExtension READ iconExtension FINAL)
    Q_PROPERTY(QString iconColor READ iconColor FINAL)
    Q_PROPERTY(bool archive READ isArchive FINAL)
    Q_PROPERTY(QString stateLabel READ stateLabel FINAL)
    Q_PROPERTY(bool canPlay READ canPlay FINAL)
    Q_PROPERTY(bool processingFailed READ processingFailed FINAL)
    Q_PROPERTY(QString durationText READ durationText FINAL)
    Q_PROPERTY(QString posterSource READ posterSource FINAL)
    Q_PROPERTY(QString originalSource READ originalSource FINAL)
    Q_PROPERTY(bool svg READ isSvg FINAL)
    Q_PROPERTY(bool valid READ isValid FINAL)

public:
    AttachmentEntryValue() = default;
    explicit AttachmentEntryValue(AttachmentEntry entry) : _entry(std::move(entry)), _valid(true) {}

    const AttachmentEntry &entry() const { return _entry; }
    bool isValid() const { return _valid; }
    QString source() const { return _entry.source; }
    AttachmentKind::Value kind() const;
    QString fileName() const;
    QString mimeType() const;
    // The file row's title: an archive's caption or "Download all files", else the name.
    QString title() const;
    QString detail() const;
    QString iconExtension() const;
    QString iconColor() const;
    bool isArchive() const;
    QString stateLabel() const;
    bool canPlay() const;
    bool processingFailed() const;
    QString durationText() const; // empty without a duration
    QString posterSource() const; // empty without a poster
    QString originalSource() const;
    bool isSvg() const;

    bool operator==(const AttachmentEntryValue &other) const { return _entry == other._entry; }

private:
    // The name shown: the record's file name, else the locator's last part.
    QString displayName() const;

    AttachmentEntry _entry;
    bool _valid = false;
};

} // namespace osvara::chat
