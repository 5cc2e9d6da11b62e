#pragma once
// ComposerMiniAppController: the composer's agent mentions. It finds the "@" query at the caret,
// filters the catalog for the picker, keeps the highlight and the agents the text mentions, and
// enables an agent from the composer (one at a time). It follows the catalog through its change
// signal. Every change replaces the state and emits stateChanged once. UI thread only.
#include "core/logging/qent_logger.h"
#include "feature/chat/controller/composer_mini_app/composer_agent_catalog.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_state.h"
#include "feature/chat/controller/composer_mini_app/mini_app_row_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ComposerMiniAppController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the composer")
    Q_PROPERTY(osvara::chat::ComposerMiniAppState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::chat::MiniAppRowModel *matches READ matchRows CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::MiniAppRowModel *addable READ addableRows CONSTANT FINAL)
public:
    // The catalog outlives the controller.
    explicit ComposerMiniAppController(ComposerAgentCatalog &catalog, QObject *parent = nullptr);
    ~ComposerMiniAppController() override;

    const ComposerMiniAppState &state() const { return _state; }
    MiniAppRowModel *matchRows() { return &_matchRows; }
    // The catalog's agents that can be added now, in catalog order (the quick actions' rail).
    MiniAppRowModel *addableRows() { return &_addableRows; }

    core::Future<core::Done> preloadCatalog();
    // The raw text (tokens included) and the caret, on every change of either.
    void updateComposer(const QString &text, int caret);
    Q_INVOKABLE void closePicker();
    Q_INVOKABLE void moveActive(int delta);
    std::optional<store::ServicePack> activePack() const;
    std::optional<store::ServicePack> packById(const QString &packId) const;
    bool canAdd(const store::ServicePack &pack) const;
    bool canEnableInline(const store::ServicePack &pack) const;
    bool isEnablePending(const store::ServicePack &pack) const;
    void selectPack(const store::ServicePack &pack);
    void setSelected(const QList<SelectedMiniApp> &selected);
    void clearSelected();
    // Never fails: every failure is `failed` with the busy id cleared.
    core::Future<MiniAppEnableResult> enableAndSelect(const store::ServicePack &pack);
    // Removes the catalog listener; nothing is published afterwards.
    void dispose();

signals:
    void stateChanged();

private:
    void handleCatalogChanged();
    void setState(ComposerMiniAppState next);
    void closed(ComposerMiniAppState &next) const;
    QList<store::ServicePack> filtered(const ComposerMiniAppState &s, const QString &query) const;
    void log(const QString &event, const QString &packId) const;
    core::Future<MiniAppEnableResult> finishEnable(const QString &packId);
    MiniAppEnableResult failEnable();

    QPointer<ComposerAgentCatalog> _catalog;
    core::QentLogger _logger;
    ComposerMiniAppState _state;
    MiniAppRowModel _matchRows;
    MiniAppRowModel _addableRows;
    bool _disposed = false;
};

} // namespace osvara::chat
