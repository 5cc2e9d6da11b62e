#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <algorithm>

namespace rillmark {

// The words of a block's rich text still fading in, drawn in full by the text and faded by a cover
// over them: word i (units [starts[i], ends[i]) of the rich text) shows at
// clamp((t - startedMs - staggerMs * i) / durationMs, 0, 1) at the document's reveal time t.
struct RevealWords {
    Q_GADGET
    QML_VALUE_TYPE(revealWords)
    Q_PROPERTY(int count READ count FINAL)
    // Where the first word begins: the text before it no longer changes as the words come.
    Q_PROPERTY(int firstStart READ firstStart FINAL)

public:
    QList<int> starts;
    QList<int> ends;
    qint64 startedMs = 0;
    int durationMs = 150;
    int staggerMs = 40;

    int count() const { return int(starts.size()); }
    int firstStart() const { return starts.isEmpty() ? -1 : starts.first(); }
    double shown(int word, qint64 nowMs) const
    {
        const double f = (double(nowMs - startedMs) - double(staggerMs) * word) / std::max(1, durationMs);
        return f < 0 ? 0 : (f > 1 ? 1 : f);
    }
    // Every word shows in full from then on.
    qint64 endMs() const
    {
        return startedMs + (count() > 0 ? qint64(staggerMs) * (count() - 1) : 0) + durationMs;
    }
    bool operator==(const RevealWords &) const = default;
};

} // namespace rillmark
