#pragma once

#include <QStringList>

class QObject;

namespace osvara::chat {

class MessageImagePreview;

// Makes the gallery dialog over the window of the context item at the index (already within the
// list), saving and sharing through the preview, and opens it. The dialog's pictures take the
// context's attachment services. Null when the context is no item in a window or the dialog
// could not be built.
QObject *openImageGallery(QObject *context, const QStringList &images, int index,
                          MessageImagePreview *preview);

} // namespace osvara::chat
