#pragma once
// OnboardingArtItem: what every onboarding illustration's painted item shares: smooth edges and the
// theme it draws in, its lines in the theme's ink over the theme's page ground. Subclasses name it in
// full (osvara::onboarding::OnboardingArtItem) so that the QML type registry links them to it.
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class OnboardingArtItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    explicit OnboardingArtItem(QQuickItem *parent = nullptr);

    bool dark() const { return _dark; }
    void setDark(bool dark);

signals:
    void darkChanged();

private:
    bool _dark = true;
};

} // namespace osvara::onboarding
