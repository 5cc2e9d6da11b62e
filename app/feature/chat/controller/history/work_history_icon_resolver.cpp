/*
 * Picks a glyph and its dark and light colours for a piece of work by looking for keywords in its
 * text. A fixed table pairs keyword lists with presentations, and a parallel list holds one
 * compiled expression per keyword under the same indexes. resolve normalises the text and takes
 * the first rule in table order that matches, else the default. Both lists are built on first use
 * and then shared by later calls.
 */
#include "feature/chat/controller/history/work_history_icon_resolver.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

WorkHistoryIconPresentation make(char32_t codePoint, const char *foreground, const char *background,
                                 const char *lightForeground, const char *lightBackground)
{
    return WorkHistoryIconPresentation{
        codePoint, QColor(QLatin1StringView(foreground)), QColor(QLatin1StringView(background)),
        QColor(QLatin1StringView(lightForeground)), QColor(QLatin1StringView(lightBackground))};
}

// The toolkit this client is built with names rule 2's keyword. Each light pair is a tint of the dark
// glyph's hue for the tile and a darker glyph of that hue, at least 5:1 apart.
const QList<WorkHistoryIconResolver::Rule> &table()
{
    // The order is the priority: when a text fits several rules, the earlier one wins, so moving
    // or inserting a row can change icons. Keywords must be lower case with single spaces, because
    // they are compared case-sensitively with normalised text.
    static const QList<WorkHistoryIconResolver::Rule> rules = {
        {{u"website"_s, u"landing page"_s, u"domain"_s, u"seo"_s, u"web page"_s},
         make(0xE1F3, "#79C7FF", "#172C3A", "#1C669C", "#DBEDFA")},
        {{u"code"_s, u"software"_s, u"api"_s, u"qt"_s, u"debug"_s, u"bug"_s, u"app"_s},
         make(0xE206, "#76D6C4", "#17312D", "#227263", "#E0F6F1")},
        {{u"cook"_s, u"cooking"_s, u"recipe"_s, u"meal"_s, u"food"_s, u"kitchen"_s, u"restaurant"_s},
         make(0xE2AC, "#FFBE72", "#38291B", "#8F5919", "#FAECDB")},
        {{u"design"_s, u"brand"_s, u"logo"_s, u"colour"_s, u"color"_s, u"creative"_s},
         make(0xE1DD, "#C4A7FF", "#2E2442", "#6126D9", "#E5DBFA")},
        {{u"email"_s, u"inbox"_s, u"outreach"_s, u"newsletter"_s},
         make(0xE10F, "#80B6FF", "#1D2A40", "#1F5EB2", "#DBE8FA")},
        {{u"schedule"_s, u"calendar"_s, u"meeting"_s, u"appointment"_s},
         make(0xE2B9, "#FF9E9E", "#3A2227", "#B62020", "#FADBDB")},
        {{u"photo"_s, u"image"_s, u"avatar"_s, u"picture"_s},
         make(0xE0F6, "#DAA6FF", "#33213D", "#8624CC", "#EDDBFA")},
        {{u"document"_s, u"report"_s, u"resume"_s, u"cv"_s, u"writing"_s, u"write"_s},
         make(0xE0CC, "#9AB9FF", "#202C43", "#2457CC", "#DBE5FA")},
        {{u"research"_s, u"search"_s, u"find"_s, u"investigate"_s},
         make(0xE151, "#82D2C2", "#1B332F", "#287062", "#E1F4F0")},
        {{u"shop"_s, u"store"_s, u"product"_s, u"ecommerce"_s, u"e-commerce"_s},
         make(0xE15B, "#FFB481", "#38271E", "#984D1B", "#FAE8DB")},
        {{u"analytics"_s, u"chart"_s, u"data"_s, u"metrics"_s},
         make(0xE60C, "#8ED5A4", "#1D3425", "#2B7341", "#E1F4E7")},
        {{u"music"_s, u"audio"_s, u"song"_s, u"podcast"_s},
         make(0xE34A, "#F0A3D5", "#392238", "#AD1F7B", "#F9DCEF")},
        {{u"video"_s, u"film"_s, u"movie"_s}, make(0xE1A5, "#FF9A9A", "#3A2228", "#B62020", "#FADBDB")},
        {{u"home"_s, u"house"_s, u"property"_s, u"real estate"_s},
         make(0xE0F5, "#FFC178", "#372A1D", "#8F5919", "#FAECDB")},
        {{u"travel"_s, u"flight"_s, u"trip"_s, u"holiday"_s},
         make(0xE1DE, "#84CBFF", "#1A3040", "#1C669C", "#DBEDFA")},
        {{u"health"_s, u"medical"_s, u"doctor"_s, u"wellness"_s},
         make(0xE36E, "#FF969F", "#3B2228", "#B6202D", "#FADBDE")},
        {{u"fitness"_s, u"gym"_s, u"workout"_s, u"exercise"_s},
         make(0xE3A1, "#A7D884", "#26351E", "#447024", "#E9F5E0")},
        {{u"learn"_s, u"school"_s, u"study"_s, u"course"_s, u"education"_s},
         make(0xE234, "#9DB7FF", "#242D43", "#2552D0", "#DBE3FA")},
        {{u"team"_s, u"people"_s, u"person"_s, u"community"_s},
         make(0xE1A4, "#B5A8FF", "#2C2742", "#4126D9", "#E0DBFA")},
        {{u"business"_s, u"sales"_s, u"client"_s, u"customer"_s, u"lead"_s, u"career"_s, u"job"_s},
         make(0xE5D5, "#FFC17B", "#382B1D", "#8F5819", "#FAECDB")},
        {{u"agent"_s, u"automation"_s, u"ai"_s}, make(0xE5CE, "#B8AEFF", "#2D2745", "#3C26D9", "#DFDBFA")},
    };
    return rules;
}

// Matches the keyword as a whole word, so "ai" is not found in "email" nor "api" in "capital", and
// "recipe" does not match "recipes". Escaping keeps punctuation in a keyword literal. The
// alternatives with the text's start and end matter for a keyword that begins or ends with
// punctuation, where no word boundary exists at the edge.
QRegularExpression expressionOf(const QString &keyword)
{
    return QRegularExpression(u"(?:^|\\b)"_s + QRegularExpression::escape(keyword.trimmed()) +
                              u"(?:\\b|$)"_s);
}

// Every keyword's expression, compiled once.
const QList<QList<QRegularExpression>> &compiled()
{
    // Row r, column k belongs to keyword k of rule r. Lookups rely on this, so no keyword may be
    // skipped or reordered here.
    static const QList<QList<QRegularExpression>> expressions = [] {
        QList<QList<QRegularExpression>> all;
        for (const WorkHistoryIconResolver::Rule &rule : table()) {
            QList<QRegularExpression> own;
            for (const QString &keyword : rule.keywords) {
                own.append(expressionOf(keyword));
                // Compiles the pattern now, so the first match does not pay for it.
                own.last().optimize();
            }
            all.append(own);
        }
        return all;
    }();
    return expressions;
}

} // namespace

const QList<WorkHistoryIconResolver::Rule> &WorkHistoryIconResolver::rules()
{
    return table();
}

WorkHistoryIconPresentation WorkHistoryIconResolver::defaultPresentation()
{
    // Kept outside the table, so rules() does not list it.
    return make(0xE116, "#A9AFBA", "#24262D", "#5B6371", "#E8EAED");
}

// The text must already be lower-cased and simplified as resolve does it; this method does not
// normalise it. A keyword from the table uses its compiled expression.
bool WorkHistoryIconResolver::matches(const QString &normalisedText, const QString &keyword)
{
    const QList<Rule> &all = table();
    const QList<QList<QRegularExpression>> &expressions = compiled();
    for (qsizetype r = 0; r < all.size(); ++r) {
        // An exact comparison: a keyword with other case or extra spaces is not found here and
        // goes to the fallback.
        const qsizetype k = all.at(r).keywords.indexOf(keyword);
        if (k >= 0)
            return expressions.at(r).at(k).match(normalisedText).hasMatch();
    }
    // A keyword outside the table gets a new expression on each call, which costs more than a
    // lookup.
    return expressionOf(keyword).match(normalisedText).hasMatch();
}

WorkHistoryIconPresentation WorkHistoryIconResolver::resolve(const QString &text)
{
    // Simplifying turns line breaks and repeated spaces into one space, without which "Landing
    // Page" would miss the keyword "landing page".
    const QString normalised = text.toLower().simplified();
    if (normalised.isEmpty())
        return defaultPresentation();
    const QList<Rule> &all = table();
    const QList<QList<QRegularExpression>> &expressions = compiled();
    // Rules are the outer loop, so table order decides and not the position in the text. "Logo for
    // the app" takes the rule with "app", which stands before the one with "logo".
    for (qsizetype r = 0; r < all.size(); ++r)
        for (const QRegularExpression &expression : expressions.at(r))
            if (expression.match(normalised).hasMatch())
                return all.at(r).presentation;
    // Reached only after every expression has failed, which makes a text without keywords the
    // slowest case.
    return defaultPresentation();
}

} // namespace osvara::chat
