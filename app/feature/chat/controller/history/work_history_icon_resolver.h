#pragma once
// WorkHistoryIconResolver: a work icon and its colours for a free text (a conversation's title and
// preview, a folder's name), by an ordered table of topic keywords matched as whole words.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

struct WorkHistoryIconPresentation {
    Q_GADGET
    QML_VALUE_TYPE(workHistoryIconPresentation)
    QML_UNCREATABLE("Resolved by the history")
    Q_PROPERTY(QString glyph READ glyph FINAL)
public:
    char32_t codePoint = 0; // a glyph of the Lucide icon font
    // The glyph on its tile in the dark theme.
    QColor foreground;
    QColor background;
    // The same in the light theme.
    QColor lightForeground;
    QColor lightBackground;

    QString glyph() const { return QString::fromUcs4(&codePoint, 1); }
    // The glyph's and the tile's colour in the theme the view shows.
    Q_INVOKABLE QColor foregroundIn(bool dark) const { return dark ? foreground : lightForeground; }
    Q_INVOKABLE QColor backgroundIn(bool dark) const { return dark ? background : lightBackground; }
    bool operator==(const WorkHistoryIconPresentation &) const = default;
};

class WorkHistoryIconResolver {
public:
    struct Rule {
        QStringList keywords;
        WorkHistoryIconPresentation presentation;
    };

    // Lower-cased, white space joined, trimmed; the first rule with a matching keyword wins, else
    // the default. Keyword expressions are compiled once for the process.
    static WorkHistoryIconPresentation resolve(const QString &text);
    static WorkHistoryIconPresentation defaultPresentation();
    // The table in the order it is tested, without the default.
    static const QList<Rule> &rules();
    // The keyword occurs in the normalised text as a whole word or phrase.
    static bool matches(const QString &normalisedText, const QString &keyword);
};

} // namespace osvara::chat
