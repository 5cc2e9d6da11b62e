/*
 * Applies parsed messages to surfaces in two passes: the first only checks, the second only
 * writes. This split is what lets a refused message leave no trace, not even an empty surface. Any
 * of the three kinds may be the first for a surface, so data or a root id can arrive before the
 * components.
 */
#include "feature/chat/controller/interactive_input/genui_surface_controller.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

const GenUiComponent *GenUiSurface::rootComponent() const
{
    if (root.isEmpty())
        return nullptr;
    const auto it = components.constFind(root);
    // Null also when the root names a component that has not arrived yet. The pointer leads into
    // the hash, so do not keep it across a later surfaceUpdate, whose inserts may move the
    // entries.
    return it == components.cend() ? nullptr : &*it;
}

GenUiSurfaceController::GenUiSurfaceController(std::shared_ptr<const GenUiCatalog> catalog)
    : _catalog(std::move(catalog))
{}

core::Expected<core::Done, core::FormatError> GenUiSurfaceController::apply(const GenUiMessage &message)
{
    GenUiSurface *target = surface(message.surfaceId);
    // The limit stops only new surfaces; with 64 held, messages for those 64 still apply.
    if (!target && qsizetype(_surfaces.size()) >= maxSurfaces)
        return core::formatError(u"Too many surfaces"_s);

    switch (message.kind) {
    case GenUiMessage::Kind::surfaceUpdate: {
        const qsizetype existing = target ? target->components.size() : 0;
        // Ids that would merely be replaced are counted too: 500 held plus 20 sent again makes
        // 520, which is over 512 and refused.
        if (existing + message.components.size() > maxComponentsPerSurface)
            return core::formatError(u"Too many components on surface "_s + message.surfaceId);
        for (const GenUiComponent &c : message.components) {
            if (!_catalog->hasItem(c.type))
                return core::formatError(u"Unknown component "_s + c.type);
            // All components are checked before any is inserted, so a late failure cannot leave
            // the earlier ones behind.
            if (auto failure = _catalog->validate(c.type, c.properties))
                return core::formatError(*failure);
        }
        break;
    }
    case GenUiMessage::Kind::beginRendering:
        if (message.catalogId && *message.catalogId != _catalog->catalogId())
            return core::formatError(u"Unknown catalog "_s + *message.catalogId);
        break;
    case GenUiMessage::Kind::dataModelUpdate:
        break;
    }

    if (!target) {
        auto created = std::make_unique<GenUiSurface>();
        created->id = message.surfaceId;
        // The map owns the surface through a pointer, so this address stays the same as more
        // surfaces are added.
        target = created.get();
        _surfaces.emplace(message.surfaceId, std::move(created));
    }
    switch (message.kind) {
    case GenUiMessage::Kind::surfaceUpdate:
        for (const GenUiComponent &c : message.components)
            target->components.insert(c.id, c);
        break;
    case GenUiMessage::Kind::dataModelUpdate:
        // Listeners run inside this call, before apply returns.
        target->dataModel.setValue(message.path, message.contents);
        break;
    case GenUiMessage::Kind::beginRendering:
        target->root = message.root;
        break;
    }
    return core::Done{};
}

GenUiSurface *GenUiSurfaceController::surface(const QString &surfaceId)
{
    const auto it = _surfaces.find(surfaceId);
    return it == _surfaces.end() ? nullptr : it->second.get();
}

void GenUiSurfaceController::dispose()
{
    // Destroys the surfaces with their data models and subscriptions, so pointers obtained from
    // surface() must not be used afterwards.
    _surfaces.clear();
}

} // namespace osvara::chat
