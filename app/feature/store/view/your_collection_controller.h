#pragma once
// YourCollectionController: the collection page's list: the agents of the user's collection, each
// taken again from the current catalog so that its row follows enable and update progress, then
// the owned skills. Using an agent closes the page before the shell switches to Work.
#include "feature/store/controller/service_catalog_controller.h"
#include "feature/store/view/store_card_list.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::store {

class YourCollectionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Discover page")
    Q_PROPERTY(osvara::store::StoreCardList *entries READ entries CONSTANT FINAL)
public:
    struct Config {
        QList<ServicePack> agents;
        QList<JsonObject> skills;
        ServiceCatalogController *catalog = nullptr;
        std::function<void(const ServicePack &agent)> use;
        std::function<void(const QString &packId)> openAgent;
        std::function<void(const QString &skillId)> openSkill;
    };

    explicit YourCollectionController(Config config, QObject *parent = nullptr);

    StoreCardList *entries() { return &_entries; }

    // A row's tap.
    Q_INVOKABLE void open(const QString &key);
    // A row's button: "Use in Work" closes the page, then uses the agent; anything else opens.
    Q_INVOKABLE void activate(const QString &key);
    // The page has gone.
    Q_INVOKABLE void release();

signals:
    // The page closes itself (before an agent is used).
    void closeRequested();

private:
    void rebuild();
    std::optional<ServicePack> agentOf(const QString &key) const;

    Config _config;
    QPointer<ServiceCatalogController> _catalog;
    QList<ServicePack> _agents;
    StoreCardList _entries;
};

} // namespace osvara::store
