#pragma once
// GenUiCatalog: the component types a generative-UI surface may use, each with the JSON Schema
// its properties must satisfy. The schemas are compiled once, when the catalog is built.
#include "core/json/json_value.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace osvara::chat {

class GenUiCatalog {
public:
    struct Item {
        QString name;
        QJsonObject propertiesSchema;
    };

    // A schema that does not compile is a programming error: the catalog then refuses every
    // component of that item with the compiler's message.
    GenUiCatalog(QString catalogId, QList<Item> items);
    ~GenUiCatalog();
    GenUiCatalog(const GenUiCatalog &) = delete;
    GenUiCatalog &operator=(const GenUiCatalog &) = delete;

    const QString &catalogId() const { return _catalogId; }
    bool hasItem(const QString &name) const;
    // Nothing when the properties satisfy the item's schema, else the first failure in words.
    std::optional<QString> validate(const QString &name, const core::JsonObject &properties) const;

private:
    struct Compiled;
    QString _catalogId;
    QList<std::shared_ptr<Compiled>> _items;
};

} // namespace osvara::chat
