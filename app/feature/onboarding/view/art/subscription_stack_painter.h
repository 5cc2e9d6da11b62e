#pragma once
// SubscriptionStackPainter: the reveal step's stack of subscription cards at the motion value t
// (0..1): the count label fades in, the front card rises into place with its renewal arrow and the
// monthly label (when there is one), and three cards fan out behind it. The 300 x 245 design space
// is scaled uniformly into the box and centred.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class SubscriptionStackPainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged FINAL)
    // "×4" or "×3–5".
    Q_PROPERTY(QString countLabel READ countLabel WRITE setCountLabel NOTIFY countLabelChanged FINAL)
    // "~$75/mo", or empty for none.
    Q_PROPERTY(QString monthlyLabel READ monthlyLabel WRITE setMonthlyLabel NOTIFY monthlyLabelChanged FINAL)
public:
    static constexpr double designWidth = 300;
    static constexpr double designHeight = 245;

    explicit SubscriptionStackPainter(QQuickItem *parent = nullptr);

    double t() const { return _t; }
    void setT(double t);
    const QString &countLabel() const { return _countLabel; }
    void setCountLabel(const QString &label);
    const QString &monthlyLabel() const { return _monthlyLabel; }
    void setMonthlyLabel(const QString &label);

    void paint(QPainter *painter) override;
    // The stack on a painter already in design coordinates.
    static void paintStack(QPainter &painter, double t, const QString &countLabel,
                           const QString &monthlyLabel, bool dark);

signals:
    void tChanged();
    void countLabelChanged();
    void monthlyLabelChanged();

private:
    double _t = 1;
    QString _countLabel;
    QString _monthlyLabel;
};

} // namespace osvara::onboarding
