/*
 * Compiles each item's JSON Schema once at construction, then checks component properties against
 * the compiled form. A schema that throws while compiling leaves its message in its own entry
 * instead of escaping the constructor, so the other items keep working. Names are found by
 * scanning the list in order, so of two items with the same name the first one answers.
 */
#include "feature/chat/controller/interactive_input/genui_catalog.h"

#include "core/json/json_text.h"

#include <exception>
#include <valijson/adapters/qtjson_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

using namespace Qt::StringLiterals;

namespace osvara::chat {

struct GenUiCatalog::Compiled {
    QString name;
    valijson::Schema schema;
    std::optional<QString> compileError;
};

GenUiCatalog::GenUiCatalog(QString catalogId, QList<Item> items) : _catalogId(std::move(catalogId))
{
    for (const Item &item : items) {
        auto compiled = std::make_shared<Compiled>();
        compiled->name = item.name;
        try {
            valijson::SchemaParser parser;
            const valijson::adapters::QtJsonAdapter adapter{QJsonValue(item.propertiesSchema)};
            parser.populateSchema(adapter, compiled->schema);
        } catch (const std::exception &e) {
            compiled->compileError =
                u"The schema of "_s + item.name + u" does not compile: "_s + QString::fromUtf8(e.what());
        }
        // The entry is kept even when compiling failed, so hasItem still says true and validate
        // returns the compile message rather than "Unknown component".
        _items.append(std::move(compiled));
    }
}

GenUiCatalog::~GenUiCatalog() = default;

bool GenUiCatalog::hasItem(const QString &name) const
{
    return std::any_of(_items.cbegin(), _items.cend(), [&](const auto &c) { return c->name == name; });
}

std::optional<QString> GenUiCatalog::validate(const QString &name, const core::JsonObject &properties) const
{
    const auto it =
        std::find_if(_items.cbegin(), _items.cend(), [&](const auto &c) { return c->name == name; });
    if (it == _items.cend())
        return u"Unknown component "_s + name;
    const Compiled &compiled = **it;
    // Must come before the validator runs, because after a failed compile the schema may be only
    // partly filled.
    if (compiled.compileError)
        return compiled.compileError;
    const QJsonValue target = core::JsonText::toQJsonValue(properties);
    valijson::Validator validator;
    valijson::ValidationResults results;
    try {
        if (validator.validate(compiled.schema, valijson::adapters::QtJsonAdapter(target), &results))
            return std::nullopt;
    } catch (const std::exception &e) {
        // An exception during the check counts as a refusal, so unchecked properties never pass as
        // valid.
        return u"The properties of "_s + name + u" cannot be checked: "_s + QString::fromUtf8(e.what());
    }
    valijson::ValidationResults::Error error;
    QString detail;
    // Only one collected error is reported. Its context pieces are joined without a separator to
    // show where in the properties it occurred.
    if (results.popError(error)) {
        QString where;
        for (const std::string &part : error.context)
            where += QString::fromStdString(part);
        detail = where + u": "_s + QString::fromStdString(error.description);
    }
    return u"The properties of "_s + name + u" do not match its schema"_s +
           (detail.isEmpty() ? QString() : u" ("_s + detail + u")"_s);
}

} // namespace osvara::chat
