#pragma once
// QtComposerClipboard: the system clipboard's mime data as the composer reads it.
#include "feature/chat/controller/composer/composer_ports.h"

namespace osvara::chat {

class QtComposerClipboard final : public ComposerClipboard {
public:
    QStringList filePaths() const override;
    QByteArray imagePng() const override;
    QString text() const override;
};

} // namespace osvara::chat
