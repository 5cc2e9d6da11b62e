#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

// One growing text of a block (a paragraph's rich text, a code block's code) that the block's view
// reads in C++: a chunk tells the view that the text changed instead of handing the script engine a
// copy of all of it.
class BlockTextSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A block's text source is made by its document.")

public:
    explicit BlockTextSource(QObject *parent = nullptr);

    const QString &text() const { return _text; }
    // Tells the readers when the text differs from the one it had.
    void setText(const QString &text);

signals:
    void changed();

private:
    QString _text;
};

} // namespace rillmark
