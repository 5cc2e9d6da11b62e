#pragma once
// The setup's answer sets with their ids and labels, the number bands that tie a chosen number to
// its id, and the sentences derived from the answers (the reveal step and the spend input).
// Numbers are whole dollars or counts; any id or number may be absent.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::onboarding {

struct OnboardingChoice {
    QString id;
    QString label;
    bool operator==(const OnboardingChoice &) const = default;
};

class EmotionalOnboarding {
public:
    static const QList<QString> &subscriptionCountIds();
    static const QList<QString> &monthlySpendIds(); // the five bands, then "unsure"
    static const QList<OnboardingChoice> &forgottenChargeChoices();
    static const QList<OnboardingChoice> &weeklyUseChoices();
    static const QList<OnboardingChoice> &discoveryChoices();
    static bool isChoiceId(const QList<OnboardingChoice> &choices, const QString &id);

    // The count band of a number 0..20 and the spend band of an amount 0..300.
    static QString countBand(int number);
    static QString spendBand(int amount);

    static std::optional<int> numberForSubscriptionCountId(const std::optional<QString> &id);
    static std::optional<int> midpointForMonthlySpendId(const std::optional<QString> &id);

    static QString revealArtworkCountLabel(const std::optional<QString> &countId,
                                           const std::optional<int> &countNumber);
    static std::optional<QString> revealArtworkMonthlyLabel(const std::optional<QString> &spendId,
                                                            const std::optional<int> &amount);
    static QString subscriptionRevealTitle(const QString &firstName, const std::optional<QString> &spendId,
                                           const std::optional<int> &amount,
                                           const std::optional<QString> &countId);
    static QString subscriptionRevealSubtitle(const std::optional<QString> &countId,
                                              const std::optional<QString> &weeklyUseId);
    static QString yearlySpendLabel(int amount);

    // Decimal digits with a comma between groups of three from the right ("1,800").
    static QString formatUsd(qint64 value);
};

} // namespace osvara::onboarding
