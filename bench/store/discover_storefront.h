#pragma once
// The large Discover storefront the store's benchmark and demo search: agents and skills whose
// words the search meets in every field, some in the collection, some owned.
#include <QByteArray>

namespace benchstore {

// A storefront of that many agents and skills, with words the search meets in every field.
inline QByteArray storefront(int agents, int skills)
{
    static const char *topics[] = {"Mail",  "Calendar", "Notes",   "Travel",
                                   "Sales", "Design",   "Finance", "Music"};
    QByteArray out = R"({"catalog":[)";
    for (int i = 0; i < agents; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray topic = topics[i % 8];
        out += QByteArray(i ? "," : "") + R"({"manifest":{"id":"agent-)" + n + R"(","name":")" + topic +
               " desk " + n + R"(","description":"Keeps the )" + topic + R"( work of team )" + n +
               R"( in order.","category":"work_)" + QByteArray::number(i % 12) +
               R"(","logoUrl":"https://cdn.osvara.test/logos/a)" + n +
               R"(.png","providers":[{"id":"gmail","name":"Gmail","capabilities":["read_mail"]}],)"
               R"("presentation":{"storefront":{"tagline":"Your )" +
               topic + R"( sorted","accentHex":"#3366FF"}}},"creatorName":"Creator )" + n + R"(",)" +
               (i % 3 == 0 ? R"("installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0")"
                           : R"("acquisitionPriceCredits":40,"acquisitionPriceCents":400,"acquired":false)") +
               "}";
    }
    out += R"(],"skills":[)";
    for (int i = 0; i < skills; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray topic = topics[(i + 3) % 8];
        out += QByteArray(i ? "," : "") + R"({"id":"skill-)" + n + R"(","title":")" + topic + " helper " + n +
               R"(","summary":"Drafts )" + topic + R"( replies","creatorName":"Author )" + n +
               R"(","category":"cat_)" + QByteArray::number(i % 9) + R"(","priceCredits":)" +
               QByteArray::number(i % 4 * 10) + (i % 7 == 0 ? R"(,"owned":true)" : "") + "}";
    }
    out += "]}";
    return out;
}

} // namespace benchstore
