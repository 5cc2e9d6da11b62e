/*
 * Unpacks a navigator's argument into the skill's id and the record it may carry, as two
 * QVariants.
 */
#include "feature/store/model/creator_skill_detail_route_args.h"

namespace osvara::store {

std::optional<std::pair<QVariant, QVariant>> CreatorSkillDetailRouteArgs::read(const QVariant &argument)
{
    if (argument.metaType() != QMetaType::fromType<CreatorSkillDetailRouteArgs>())
        return std::nullopt;
    // The exact type check above is what makes this cast valid; constData points at the stored
    // object.
    const auto *args = static_cast<const CreatorSkillDetailRouteArgs *>(argument.constData());
    return std::pair<QVariant, QVariant>(QVariant(args->id()),
                                         args->prompt() ? QVariant(*args->prompt()) : QVariant());
}

} // namespace osvara::store
