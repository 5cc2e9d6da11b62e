#pragma once
// PortraitPainter: one portrait of the social-proof step, a card with a face in the skin tone of
// its index, shoulders, eyes, a smile and the hair of odd or even indices; index 3 wears glasses.
// The 65 x 82 design space is scaled uniformly into the box; it repaints only when the index
// changes.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class PortraitPainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged FINAL)
public:
    static constexpr double designWidth = 65;
    static constexpr double designHeight = 82;

    // The face's tone of index 0..3 (other indices wrap).
    static QColor skinTone(int index, bool dark);

    explicit PortraitPainter(QQuickItem *parent = nullptr);

    int index() const { return _index; }
    void setIndex(int index);

    void paint(QPainter *painter) override;
    static void paintPortrait(QPainter &painter, int index, bool dark);

signals:
    void indexChanged();

private:
    int _index = 0;
};

} // namespace osvara::onboarding
