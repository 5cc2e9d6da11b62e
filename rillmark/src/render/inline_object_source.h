#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace rillmark {

// Something drawn inside a line of text in place of a link or an image: a picture at a logical size,
// vertically centred on the line, and the name assistive technology reads for it.
struct InlineObject {
    QString source;
    QSizeF size;
    QString accessibleName;
};

// The view owner's say over inline links and images. The engine asks it while building a block's
// rich text; an empty answer keeps the engine's own rendering (a plain link, an image link).
// changed() makes every open document build its inline text again.
class InlineObjectSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the view's owner")

public:
    using QObject::QObject;

    // A link written as [text](address) whose address parses.
    virtual std::optional<InlineObject> linkChip(const QString &text, const QUrl &url);
    // An image inside running text.
    virtual std::optional<InlineObject> inlineImage(const QString &alt, const QString &url);
    // Whether an image drawn as an image link may be opened; one that may not is muted and inert.
    virtual bool imageLinkOpens(const QString &url);

signals:
    void changed();
};

} // namespace rillmark
