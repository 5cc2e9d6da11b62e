#pragma once

#include <QStringView>

namespace rillmark {

// Steps through the flat rich text of one paragraph (text, entities and spans, links, line breaks and
// pictures that do not nest) and counts its characters as the rich text reader does: runs of white
// space as one, an entity, a line break or a picture as one character, other tags as none.
class FlatHtmlWalk {
public:
    explicit FlatHtmlWalk(QStringView html) : _html(html) {}

    // Steps over the next unit, entity or tag; false, without moving, where a tag or an entity does
    // not close.
    bool step();

    bool atEnd() const { return _at >= _html.size(); }
    qsizetype at() const { return _at; }
    int count() const { return _count; }
    // The tag the last step went over, other than a line break or a picture; empty after any other step.
    QStringView tag() const { return _tag; }

private:
    QStringView _html;
    qsizetype _at = 0;
    int _count = 0;
    bool _space = false;
    QStringView _tag;
};

} // namespace rillmark
