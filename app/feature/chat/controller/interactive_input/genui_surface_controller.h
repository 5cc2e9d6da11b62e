#pragma once
// GenUiSurfaceController: the generative-UI renderer's state over one catalog: surfaces by id,
// each with its component tree and its data model, built by applying messages in order. A message
// that cannot be applied changes nothing and names why.
#include "core/async/future.h"
#include "feature/chat/controller/interactive_input/genui_catalog.h"
#include "feature/chat/controller/interactive_input/genui_data_model.h"
#include "feature/chat/controller/interactive_input/genui_message.h"

#include <QHash>
#include <QString>
#include <map>
#include <memory>

namespace osvara::chat {

struct GenUiSurface {
    QString id;
    QHash<QString, GenUiComponent> components;
    QString root; // empty until the surface begins rendering
    GenUiDataModel dataModel;

    // The root component, or null while there is none.
    const GenUiComponent *rootComponent() const;
};

class GenUiSurfaceController {
public:
    // Surfaces are bounded so that a flood of messages cannot grow without end.
    static constexpr qsizetype maxComponentsPerSurface = 512;
    static constexpr qsizetype maxSurfaces = 64;

    explicit GenUiSurfaceController(std::shared_ptr<const GenUiCatalog> catalog);

    // A surfaceUpdate's components must be items of the catalog whose properties satisfy their
    // schemas; a beginRendering names the catalog (or none) and a root id.
    [[nodiscard]] core::Expected<core::Done, core::FormatError> apply(const GenUiMessage &message);

    // The surface, or null; it stays valid until dispose.
    GenUiSurface *surface(const QString &surfaceId);
    const GenUiCatalog &catalog() const { return *_catalog; }
    void dispose();

private:
    std::shared_ptr<const GenUiCatalog> _catalog;
    std::map<QString, std::unique_ptr<GenUiSurface>> _surfaces;
};

} // namespace osvara::chat
