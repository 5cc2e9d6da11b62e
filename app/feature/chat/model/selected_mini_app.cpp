/*
 * Builds the chosen agent's record from a store pack or from JSON and writes it back as JSON. Both
 * readers trim their texts and settle the fallbacks for name and logo, so the writer only has to
 * drop a blank logo.
 */
#include "feature/chat/model/selected_mini_app.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

SelectedMiniApp SelectedMiniApp::fromServicePack(const QString &id, const QString &name,
                                                 const QString &logoUrl, const QStringList &providerLogoUrls)
{
    SelectedMiniApp app;
    app.packId = id.trimmed();
    app.name = name.trimmed().isEmpty() ? app.packId : name.trimmed();
    app.logoUrl = logoUrl.trimmed();
    // Stops at the first logo that is not blank, and does not run when the pack has its own. With
    // none of its own and providers "", "a.png", "b.png", the result is "a.png".
    for (qsizetype i = 0; app.logoUrl.isEmpty() && i < providerLogoUrls.size(); ++i)
        app.logoUrl = providerLogoUrls[i].trimmed();
    return app;
}

SelectedMiniApp SelectedMiniApp::fromJson(const core::JsonObject &json)
{
    SelectedMiniApp app;
    core::JsonValue id = json.value(u"packId"_s);
    if (core::json::isAbsent(id))
        id = json.value(u"miniappId"_s);
    app.packId = core::json::trimmedText(id).value_or(QString());
    const core::JsonValue name = json.value(u"name"_s);
    // Only an absent name takes the pack id; a blank one stays empty, unlike in fromServicePack.
    app.name = core::json::isAbsent(name) ? app.packId : core::json::trimmedText(name).value_or(QString());
    app.logoUrl = core::json::trimmedText(json.value(u"logoUrl"_s)).value_or(QString());
    return app;
}

core::JsonObject SelectedMiniApp::toJson() const
{
    core::JsonObject out;
    out.insert(u"packId"_s, packId);
    out.insert(u"name"_s, name);
    if (const QString logo = logoUrl.trimmed(); !logo.isEmpty())
        out.insert(u"logoUrl"_s, logo);
    return out;
}

} // namespace osvara::chat
