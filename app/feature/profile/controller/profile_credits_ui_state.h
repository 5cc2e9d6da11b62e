#pragma once
// ProfileCreditsUiState: the credit balance for every screen that shows it. Immutable: the
// controller replaces it whole, and only on a successful load (or a reset).
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::profile {

struct ProfileCreditsUiState {
    Q_GADGET
    QML_VALUE_TYPE(profileCreditsUiState)
    QML_UNCREATABLE("Owned by the credits controller")
    Q_PROPERTY(qint64 balanceCredits MEMBER balanceCredits FINAL)
    Q_PROPERTY(qint64 grossBalanceCredits MEMBER grossBalanceCredits FINAL)
    Q_PROPERTY(qint64 reservedCredits MEMBER reservedCredits FINAL)
    Q_PROPERTY(bool hasLoaded MEMBER hasLoaded FINAL)
    Q_PROPERTY(int successfulLoadRevision MEMBER successfulLoadRevision FINAL)
public:
    qint64 balanceCredits = 0;      // what the user can spend: the reply's available credits
    qint64 grossBalanceCredits = 0; // the balance before reservations
    qint64 reservedCredits = 0;     // held by running work
    bool hasLoaded = false;
    int successfulLoadRevision = 0; // grows by one per successful load

    struct Changes {
        std::optional<qint64> balanceCredits;
        std::optional<qint64> grossBalanceCredits;
        std::optional<qint64> reservedCredits;
        std::optional<bool> hasLoaded;
        std::optional<int> successfulLoadRevision;
    };
    ProfileCreditsUiState copyWith(const Changes &c) const
    {
        ProfileCreditsUiState next = *this;
        next.balanceCredits = c.balanceCredits.value_or(balanceCredits);
        next.grossBalanceCredits = c.grossBalanceCredits.value_or(grossBalanceCredits);
        next.reservedCredits = c.reservedCredits.value_or(reservedCredits);
        next.hasLoaded = c.hasLoaded.value_or(hasLoaded);
        next.successfulLoadRevision = c.successfulLoadRevision.value_or(successfulLoadRevision);
        return next;
    }

    bool operator==(const ProfileCreditsUiState &) const = default;
};

} // namespace osvara::profile
