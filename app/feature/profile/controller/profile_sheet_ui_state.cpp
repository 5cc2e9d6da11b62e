/*
 * Turns the open pane's number into a heading and an explanatory line through two parallel
 * switches, so a pane added to the enum needs a case in both. Overview falls to the default and
 * gives an empty string, as does a number outside the enum, which is possible because pane is a
 * plain int.
 */
#include "feature/profile/controller/profile_sheet_ui_state.h"

namespace osvara::profile {

QString ProfileSheetUiState::paneTitle() const
{
    switch (pane) {
    case ProfileSheetPane::Account:
        return QStringLiteral("Account");
    case ProfileSheetPane::Notifications:
        return QStringLiteral("Notifications");
    case ProfileSheetPane::Devices:
        return QStringLiteral("Devices & sessions");
    case ProfileSheetPane::Support:
        return QStringLiteral("Contact support");
    default:
        return {};
    }
}

QString ProfileSheetUiState::paneSubtitle() const
{
    switch (pane) {
    case ProfileSheetPane::Account:
        return QStringLiteral("Your profile and account access.");
    case ProfileSheetPane::Notifications:
        return QStringLiteral("Choose which updates can reach you.");
    case ProfileSheetPane::Devices:
        return QStringLiteral("Review where your Osvara account is signed in.");
    case ProfileSheetPane::Support:
        return QStringLiteral("Get help through an official Osvara channel.");
    default:
        return {};
    }
}

} // namespace osvara::profile
