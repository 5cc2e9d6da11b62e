/*
 * Looks up goals by id in a fixed list and files free goal text under one of the same categories.
 * The two paths are separate: a lookup can fail and then yields nothing, while filing text always
 * ends in a category and a first step, with "other" as the fallback.
 */
#include "feature/onboarding/model/onboarding_catalog.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::onboarding {

QString OnboardingVisualContext::recommendationId() const
{
    return QString::number(catalogVersion) + u':' + goal.id;
}

const QList<OsvaraGoalPresentation> &OsvaraOnboardingCatalog::goals()
{
    static const QList<OsvaraGoalPresentation> list{{u"content"_s},  {u"customers"_s}, {u"design"_s},
                                                    {u"business"_s}, {u"everyday"_s},  {u"other"_s}};
    return list;
}

std::optional<OsvaraGoalPresentation> OsvaraOnboardingCatalog::findGoal(const QString &id)
{
    for (const auto &goal : goals())
        if (goal.id == id)
            return goal;
    return std::nullopt;
}

std::optional<OnboardingVisualContext> OsvaraOnboardingCatalog::visualContext(int catalogVersion,
                                                                              const QString &id)
{
    // Only the goal id is checked; the version is passed on as given and ends up in
    // recommendationId().
    const auto goal = findGoal(id);
    if (!goal)
        return std::nullopt;
    return OnboardingVisualContext{*goal, catalogVersion};
}

GoalCategory OnboardingStartingPlan::categoryFor(const QString &goalText)
{
    // Lower-casing once lets the lower-case patterns below match any letter case.
    const QString text = goalText.toLower();
    const auto containsAny = [&text](std::initializer_list<QString> parts) {
        for (const QString &part : parts)
            if (text.contains(part))
                return true;
        return false;
    };
    // The order of the groups decides mixed goals: "design a post for a client" is "customers",
    // because "client" is tested before "design" and "post". These parts also match inside longer
    // words, so "notebook" counts as "content" through "book".
    if (containsAny({u"customer"_s, u"client"_s, u"lead"_s, u"outreach"_s}))
        return u"customers"_s;
    if (containsAny({u"brand"_s, u"design"_s, u"logo"_s, u"visual"_s}))
        return u"design"_s;
    if (containsAny({u"write"_s, u"publish"_s, u"content"_s, u"video"_s, u"post"_s, u"book"_s}))
        return u"content"_s;
    // Whole words only: "learn" is not "earn", "businesses" is not "business".
    static const QRegularExpression business(u"\\b(business|earn|sell|revenue|launch|money)\\b"_s,
                                             QRegularExpression::UseUnicodePropertiesOption);
    if (business.match(text).hasMatch())
        return u"business"_s;
    // "organiz" is cut short to cover "organize" and "organizing" alike.
    if (containsAny(
            {u"organiz"_s, u"routine"_s, u"everyday"_s, u"every day"_s, u"schedule"_s, u"life admin"_s}))
        return u"everyday"_s;
    return u"other"_s;
}

OnboardingStartingPlan OnboardingStartingPlan::forCategory(const GoalCategory &category)
{
    if (category == u"customers"_s)
        return {category, u"Describe the person who needs your help."_s};
    if (category == u"content"_s)
        return {category, u"Choose one reader and one question to answer."_s};
    if (category == u"business"_s)
        return {category, u"Choose a person and a problem you can help with."_s};
    if (category == u"design"_s)
        return {category, u"Choose the audience and the feeling to communicate."_s};
    if (category == u"everyday"_s)
        return {category, u"Write down what is taking your attention."_s};
    // An unknown category is replaced by "other" rather than kept, so the plan's category always
    // matches its first step.
    return {u"other"_s, u"Choose one small result you want to see."_s};
}

OnboardingStartingPlan OnboardingStartingPlan::forGoal(const QString &goalText)
{
    return forCategory(categoryFor(goalText));
}

} // namespace osvara::onboarding
