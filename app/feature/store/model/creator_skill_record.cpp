/*
 * Reads a skill record from JSON and derives two things from it: a plain text description and a
 * page for the ratings section. Each field is read on its own, so one mistyped key does not spoil
 * the rest. The review part is filled only when the record has a review object, and reviewPage
 * then works from the stored fields alone.
 */
#include "feature/store/model/creator_skill_record.h"

#include <QCborArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// Only real JSON strings count: a number such as 5 gives an empty text, not "5".
QString textOf(const JsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

std::optional<qint64> integerOf(const JsonValue &value)
{
    return json::truncatedNumber(value);
}

} // namespace

CreatorSkillRecord CreatorSkillRecord::fromJson(const JsonObject &json)
{
    CreatorSkillRecord r;
    r.title = textOf(json.value(u"title"_s));
    r.summary = textOf(json.value(u"summary"_s));
    r.details = textOf(json.value(u"details"_s));
    const QString category = textOf(json.value(u"category"_s));
    // Only the first letter is raised: "design" becomes "Design", and a missing category becomes
    // "Productivity", the same as the field's default.
    const QString key = category.isEmpty() ? u"productivity"_s : category;
    r.category = key.left(1).toUpper() + key.mid(1);
    if (const QString creator = textOf(json.value(u"creatorName"_s)); !creator.isEmpty())
        r.creatorName = creator;
    r.version = integerOf(json.value(u"version"_s)).value_or(1);
    r.priceCents = integerOf(json.value(u"priceCents"_s)).value_or(0);
    r.priceCredits = integerOf(json.value(u"priceCredits"_s)).value_or(0);
    r.logoUrl = textOf(json.value(u"logoUrl"_s));
    if (r.logoUrl.isEmpty())
        r.logoUrl = textOf(json.value(u"coverUrl"_s));
    const JsonValue examples = json.value(u"examples"_s);
    if (examples.isArray()) {
        for (const JsonValue e : examples.toArray()) {
            if (e.isString() && !e.toString().trimmed().isEmpty())
                r.examples.append(e.toString().trimmed());
        }
    }
    for (const JsonObject &item : json::objects(json.value(u"showcase"_s))) {
        const ServiceShowcaseItem s = ServiceShowcaseItem::fromJson(item);
        // Invalid items do not use up a place: with five items and a bad first one, the second to
        // fourth are kept.
        if (s.isValid() && r.showcase.size() < 3)
            r.showcase.append(s);
    }
    r.ownerCount = std::max<qint64>(0, integerOf(json.value(u"ownerCount"_s)).value_or(0));
    const JsonValue review = json.value(u"review"_s);
    // Set before the review is read, so that the list has five counts even when the review is
    // absent or its own list is shorter.
    r.distribution = QList<qint64>(5, 0);
    if (review.isMap()) {
        const JsonObject rv = review.toMap();
        r.hasReview = true;
        const JsonValue average = rv.value(u"average"_s);
        // An average that is not a number stays unset rather than 0, which keeps "no average"
        // apart from a low one.
        if (average.isInteger() || average.isDouble())
            r.ratingAverage = average.toDouble();
        r.ratingCount = std::max<qint64>(0, integerOf(rv.value(u"ratingCount"_s)).value_or(0));
        const JsonValue distribution = rv.value(u"distribution"_s);
        if (distribution.isArray()) {
            const JsonArray counts = distribution.toArray();
            // Index 0 holds the one star count. Entries past the fifth are ignored, and a negative
            // or unreadable count becomes 0.
            for (qsizetype i = 0; i < std::min<qsizetype>(5, counts.size()); ++i)
                r.distribution[i] = std::max<qint64>(0, integerOf(counts.at(i)).value_or(0));
        }
        for (const JsonObject &item : json::objects(rv.value(u"reviews"_s))) {
            AgentReview w;
            w.id = json::text(item.value(u"id"_s));
            // Clamped while still 64 bits wide, so the narrowing to int cannot overflow: 9 gives
            // 5, and -2 or a missing rating gives 0.
            w.rating = int(std::clamp<qint64>(integerOf(item.value(u"rating"_s)).value_or(0), 0, 5));
            w.text = textOf(item.value(u"text"_s));
            const JsonObject reviewer = json::object(item.value(u"reviewer"_s));
            const QString name = textOf(reviewer.value(u"name"_s)).trimmed();
            w.reviewer.firstName = name.isEmpty() ? u"Osvara user"_s : name;
            w.reviewer.avatarUrl = textOf(reviewer.value(u"avatarUrl"_s)).trimmed();
            r.reviews.append(w);
        }
    }
    return r;
}

QString CreatorSkillRecord::plainDetails(const QString &markdown, const QString &summary)
{
    // Matches a whole heading line with its line break, so the heading's words go too, not just
    // its "#" signs.
    static const QRegularExpression heading(u"^ {0,3}#{1,6}[^\\n]*(\\n|$)"_s,
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression marks(u"[*`_]"_s);
    static const QRegularExpression spaces(u"\\s+"_s);
    QString text = markdown;
    // Headings must go before white space is collapsed, because the pattern needs the line breaks.
    // "# Intro\nUse *it*  now" becomes "Use it now".
    text.replace(heading, u" "_s);
    text.remove(marks);
    text.replace(spaces, u" "_s);
    text = text.trimmed();
    return text.isEmpty() ? summary : text;
}

QString CreatorSkillRecord::plainDetails() const
{
    return plainDetails(details, summary);
}

AgentReviewPage CreatorSkillRecord::reviewPage(bool canRate, const std::optional<AgentReview> &mine) const
{
    AgentReviewPage page;
    // AgentStoreMetrics can be filled only through fromJson, so the numbers travel as a JSON
    // object. An unset average is left out and so stays unset there.
    JsonObject metrics;
    metrics.insert(u"installCount"_s, ownerCount);
    if (ratingAverage)
        metrics.insert(u"ratingAverage"_s, *ratingAverage);
    metrics.insert(u"ratingCount"_s, ratingCount);
    page.metrics = AgentStoreMetrics::fromJson(metrics);
    // The page keys its counts by star, the list by position, hence the minus one. A position
    // missing from the list gives 0, and counts are capped to fit an int.
    for (int stars = 1; stars <= 5; ++stars)
        page.distribution.insert(stars, int(std::min<qint64>(distribution.value(stars - 1), INT_MAX)));
    page.canRate = canRate;
    page.eligibilityMessage = u"Own this skill to rate it."_s;
    page.currentReview = mine;
    page.reviews = reviews;
    return page;
}

} // namespace osvara::store
