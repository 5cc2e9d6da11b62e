#pragma once
// The mention picker's pure rules: the "@" token at the caret, the catalog filter, whether an agent
// can be added or enabled from the composer, replacing a typed query with a token, and where the
// quick-action popover stands.
#include "feature/chat/controller/composer_mini_app/mini_app_row_model.h"
#include "feature/chat/model/selected_mini_app.h"
#include "feature/store/model/service_pack.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace osvara::chat::mention_rules {

// The typed "@" query the caret stands in: start is the index of "@", end (exclusive) runs from
// the caret to the next white space, the query is what lies between "@" and the caret.
struct MentionToken {
    int start = -1;
    int end = -1;
    QString query;
    bool operator==(const MentionToken &) const = default;
};
std::optional<MentionToken> activeMentionToken(const QString &text, int caret);

// The text every agent is searched in: id, name, description, category, capabilities, provider
// names and capabilities and the discovery words.
QString searchTextOf(const store::ServicePack &pack);
// The agents (catalog order) not among the selected ids whose search text holds the trimmed,
// lower-cased query; all of them for an empty query.
QList<store::ServicePack> filterCatalog(const QList<store::ServicePack> &catalog, const QString &query,
                                        const QList<SelectedMiniApp> &selected);

bool canAdd(const store::ServicePack &pack, bool catalogFresh);
bool canEnableInline(const store::ServicePack &pack, bool catalogFresh);
// The picker row's one action.
MiniAppRowAction::Value rowAction(const store::ServicePack &pack, bool catalogFresh);

SelectedMiniApp selectedMiniAppOf(const store::ServicePack &pack);

struct TextEdit {
    QString text;
    int caret = 0;
    bool operator==(const TextEdit &) const = default;
};
// The range [start, end) replaced by the token, a blank before it unless the text before ends in
// white space (or is empty), a blank after it unless the text after begins with white space; the
// caret after the inserted part. None for a range the text does not hold.
std::optional<TextEdit> replaceMentionRange(const QString &text, int start, int end, const QString &token);
// The range read before a wait, applied to the text as it is now: replaced when the range still
// holds the same characters, else the token is appended at the end (what was typed meanwhile stays).
TextEdit replaceMentionRangeIfUnchanged(const QString &now, int start, int end, const QString &readText,
                                        const QString &token);

// The quick-action popover over a window: its left edge, its bottom edge's distance from the
// window's bottom, its width and its greatest height. The anchor is the add button's top-left
// corner in window coordinates; without one, a 940 px column's left edge 120 px above the bottom.
struct PopoverPlacement {
    double left = 0;
    double bottom = 0;
    double width = 0;
    double maxHeight = 0;
    bool operator==(const PopoverPlacement &) const = default;
};
PopoverPlacement quickActionPlacement(QSizeF window, std::optional<QPointF> anchor);

} // namespace osvara::chat::mention_rules
