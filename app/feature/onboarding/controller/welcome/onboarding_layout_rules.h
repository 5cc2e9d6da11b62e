#pragma once
// OnboardingLayoutRules: the size rules of the onboarding screens, pure and stateless. The welcome
// screen is wide when the space it is given is at least 980 by 650; a compact window is one less
// than 720 high (the whole window, not the space of a view).
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class OnboardingLayoutRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr double wideMinWidth = 980;
    static constexpr double wideMinHeight = 650;
    static constexpr double compactWindowBelow = 720;

    explicit OnboardingLayoutRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool isWide(double width, double height);
    Q_INVOKABLE static bool isCompactWindow(double windowHeight);
    // The gap under the welcome screen's brand row: 34 wide, 28 compact.
    Q_INVOKABLE static int brandGap(bool wide);
    // The welcome screen's widest content: 960 wide, 480 compact.
    Q_INVOKABLE static int maxContentWidth(bool wide);
};

} // namespace osvara::onboarding
