#pragma once
// CreatorSkillDetailRouteArgs: what the storefront pushes with "/creator-prompt-detail": the skill's
// id and the skill record it already holds, if any.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <utility>

namespace osvara::store {

class CreatorSkillDetailRouteArgs {
public:
    CreatorSkillDetailRouteArgs() = default;
    CreatorSkillDetailRouteArgs(QString id, std::optional<QVariantMap> prompt)
        : _id(std::move(id)), _prompt(std::move(prompt))
    {}

    // The argument wrapped for a navigator.
    QVariant toVariant() const { return QVariant::fromValue(*this); }
    // A CreatorSkillDetailRouteArgs argument gives its id and its record (an invalid value when it
    // has none); any other kind of value gives none.
    static std::optional<std::pair<QVariant, QVariant>> read(const QVariant &argument);

    // As given, not trimmed.
    const QString &id() const { return _id; }
    const std::optional<QVariantMap> &prompt() const { return _prompt; }

    bool operator==(const CreatorSkillDetailRouteArgs &) const = default;

private:
    QString _id;
    std::optional<QVariantMap> _prompt;
};

} // namespace osvara::store

Q_DECLARE_METATYPE(osvara::store::CreatorSkillDetailRouteArgs)
