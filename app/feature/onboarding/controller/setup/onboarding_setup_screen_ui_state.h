#pragma once
// What the setup screen shows: the step with its texts, the frame's progress and back action, the
// footer's button, the answers as the step views present them, the inline validation and the
// time-zone field. Made by the screen's controller; QML only binds to it.
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

struct OnboardingSetupScreenUiState {
    Q_GADGET
    QML_VALUE_TYPE(onboardingSetupScreenUiState)
    QML_UNCREATABLE("Made by the setup screen's controller")
    // The step: its flow position 0..11, the total 12, its analytics id ("preferred_name").
    Q_PROPERTY(int step MEMBER step FINAL)
    Q_PROPERTY(int total MEMBER total FINAL)
    Q_PROPERTY(QString stepId MEMBER stepId FINAL)
    // The frame: "1 of 12", the bar's fraction, "Setup step 1 of 12", and whether back is offered.
    Q_PROPERTY(QString progressLabel MEMBER progressLabel FINAL)
    Q_PROPERTY(double progress MEMBER progress FINAL)
    Q_PROPERTY(QString progressAccessibleName MEMBER progressAccessibleName FINAL)
    Q_PROPERTY(bool canGoBack MEMBER canGoBack FINAL)
    // The step's title and subtitle (may be empty), the first name ("friend" without a name).
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString subtitle MEMBER subtitle FINAL)
    Q_PROPERTY(QString firstName MEMBER firstName FINAL)
    // Message steps: the milestone path, or the subscription stack with its two labels.
    Q_PROPERTY(bool milestone MEMBER milestone FINAL)
    Q_PROPERTY(bool showsStack MEMBER showsStack FINAL)
    Q_PROPERTY(QString stackCountLabel MEMBER stackCountLabel FINAL)
    Q_PROPERTY(QString stackMonthlyLabel MEMBER stackMonthlyLabel FINAL)
    // Choice steps: the options' ids and labels in order, and the chosen id (empty for none).
    Q_PROPERTY(QStringList choiceIds MEMBER choiceIds FINAL)
    Q_PROPERTY(QStringList choiceLabels MEMBER choiceLabels FINAL)
    Q_PROPERTY(QString selectedChoiceId MEMBER selectedChoiceId FINAL)
    // The name and time-zone fields' texts as the controller holds them.
    Q_PROPERTY(QString nameText MEMBER nameText FINAL)
    Q_PROPERTY(QString timezoneText MEMBER timezoneText FINAL)
    // The count wheel: the item it starts on (0 "Choose", k the count k-1), the note and the unit.
    Q_PROPERTY(int wheelIndex MEMBER wheelIndex FINAL)
    Q_PROPERTY(QString countNote MEMBER countNote FINAL)
    Q_PROPERTY(QString countUnitLabel MEMBER countUnitLabel FINAL)
    Q_PROPERTY(QString countNumberText MEMBER countNumberText FINAL)
    // The spend slider: the amount it rests on, "$60" / "$300+" / "Not sure", and the yearly line.
    Q_PROPERTY(int spendAmount MEMBER spendAmount FINAL)
    Q_PROPERTY(bool spendUnsure MEMBER spendUnsure FINAL)
    Q_PROPERTY(QString spendAmountText MEMBER spendAmountText FINAL)
    Q_PROPERTY(QString spendYearlyText MEMBER spendYearlyText FINAL)
    // Beside the held thumb, "$60" or "$300+" (also while unsure); what accessibility reads as the
    // slider's value, "$60 per month on subscriptions".
    Q_PROPERTY(QString spendValueLabel MEMBER spendValueLabel FINAL)
    Q_PROPERTY(QString spendAccessibleValue MEMBER spendAccessibleValue FINAL)
    // The inline message of the step (empty for none) and the counter that plays the shake.
    Q_PROPERTY(QString validationMessage MEMBER validationMessage FINAL)
    Q_PROPERTY(int shakeCounter MEMBER shakeCounter FINAL)
    // The footer: the button's label, loading and light look; "I’m not sure" under it.
    Q_PROPERTY(QString continueLabel MEMBER continueLabel FINAL)
    Q_PROPERTY(bool completing MEMBER completing FINAL)
    Q_PROPERTY(bool continueLight MEMBER continueLight FINAL)
    Q_PROPERTY(bool showsUnsure MEMBER showsUnsure FINAL)
    // While the setup is submitted: the preparation view's texts replace the step and the footer.
    Q_PROPERTY(bool submitting MEMBER submitting FINAL)
    Q_PROPERTY(QString submittingTitle MEMBER submittingTitle FINAL)
    Q_PROPERTY(QString submittingDescription MEMBER submittingDescription FINAL)
    // The time-zone field's search.
    Q_PROPERTY(bool searchingTimezones MEMBER searchingTimezones FINAL)
    Q_PROPERTY(QStringList timezoneSuggestions MEMBER timezoneSuggestions FINAL)
public:
    int step = 0;
    int total = 12;
    QString stepId;
    QString progressLabel;
    double progress = 0;
    QString progressAccessibleName;
    bool canGoBack = false;
    QString title;
    QString subtitle;
    QString firstName;
    bool milestone = false;
    bool showsStack = false;
    QString stackCountLabel;
    QString stackMonthlyLabel;
    QStringList choiceIds;
    QStringList choiceLabels;
    QString selectedChoiceId;
    QString nameText;
    QString timezoneText;
    int wheelIndex = 0;
    QString countNote;
    QString countUnitLabel;
    QString countNumberText;
    int spendAmount = 60;
    bool spendUnsure = false;
    QString spendAmountText;
    QString spendYearlyText;
    QString spendValueLabel;
    QString spendAccessibleValue;
    QString validationMessage;
    int shakeCounter = 0;
    QString continueLabel;
    bool completing = false;
    bool continueLight = false;
    bool showsUnsure = false;
    bool submitting = false;
    QString submittingTitle;
    QString submittingDescription;
    bool searchingTimezones = false;
    QStringList timezoneSuggestions;

    bool operator==(const OnboardingSetupScreenUiState &) const = default;
};

} // namespace osvara::onboarding
