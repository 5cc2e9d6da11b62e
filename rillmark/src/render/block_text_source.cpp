/*
 * Holds one text and signals a change only when the characters differ.
 */
#include "render/block_text_source.h"

namespace rillmark {

BlockTextSource::BlockTextSource(QObject *parent) : QObject(parent) {}

void BlockTextSource::setText(const QString &text)
{
    // Sharing one buffer proves equality without comparing characters.
    if (text.size() == _text.size() && (text.isSharedWith(_text) || text == _text))
        return;
    _text = text;
    emit changed();
}

} // namespace rillmark
