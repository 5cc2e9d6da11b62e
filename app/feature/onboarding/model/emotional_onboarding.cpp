#include "feature/onboarding/model/emotional_onboarding.h"

using namespace Qt::StringLiterals;

namespace osvara::onboarding {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The ids are also what a stored draft holds: after renaming one, a draft with the
// old id no longer passes its step.
const QList<QString> &EmotionalOnboarding::subscriptionCountIds()
{
    static const QList<QString> ids{u"none"_s, u"one_two"_s, u"three_five"_s, u"six_ten"_s, u"too_many"_s};
    return ids;
}

const QList<QString> &EmotionalOnboarding::monthlySpendIds()
{
    static const QList<QString> ids{u"under_20"_s, u"20_50"_s,    u"50_100"_s,
                                    u"100_200"_s,  u"over_200"_s, u"unsure"_s};
    return ids;
}

const QList<OnboardingChoice> &EmotionalOnboarding::forgottenChargeChoices()
{
    static const QList<OnboardingChoice> choices{{u"multiple"_s, u"Yes, more than once"_s},
                                                 {u"once"_s, u"Yes, once"_s},
                                                 {u"unsure"_s, u"I’m not sure… which is worse"_s},
                                                 {u"never"_s, u"No, I’m on top of it"_s}};
    return choices;
}

const QList<OnboardingChoice> &EmotionalOnboarding::weeklyUseChoices()
{
    static const QList<OnboardingChoice> choices{{u"all"_s, u"All of them"_s},
                                                 {u"half"_s, u"About half"_s},
                                                 {u"one_two"_s, u"One or two"_s},
                                                 {u"none"_s, u"None, but I’m still paying"_s}};
    return choices;
}

const QList<OnboardingChoice> &EmotionalOnboarding::discoveryChoices()
{
    static const QList<OnboardingChoice> choices{{u"app_store"_s, u"App Store"_s},
                                                 {u"google_play"_s, u"Google Play"_s},
                                                 {u"tiktok"_s, u"TikTok"_s},
                                                 {u"instagram"_s, u"Instagram"_s},
                                                 {u"youtube"_s, u"YouTube"_s},
                                                 {u"truck"_s, u"The Osvara truck"_s},
                                                 {u"ai_chat"_s, u"An AI chat"_s},
                                                 {u"web_search"_s, u"Web search"_s},
                                                 {u"friend_family"_s, u"A friend or family member"_s},
                                                 {u"other"_s, u"Somewhere else"_s}};
    return choices;
}

// Compares exactly, letter case included; an empty list or an unknown id gives false.
bool EmotionalOnboarding::isChoiceId(const QList<OnboardingChoice> &choices, const QString &id)
{
    for (const auto &choice : choices)
        if (choice.id == id)
            return true;
    return false;
}

// The upper limits are inclusive: 2 is still "one_two", 3 is "three_five", 10 is "six_ten" and 11
// is "too_many". Negative numbers count as "none".
QString EmotionalOnboarding::countBand(int n)
{
    if (n <= 0)
        return u"none"_s;
    if (n <= 2)
        return u"one_two"_s;
    if (n <= 5)
        return u"three_five"_s;
    if (n <= 10)
        return u"six_ten"_s;
    return u"too_many"_s;
}

// The upper limits are exclusive, unlike those of countBand: 19 is "under_20", while 20 is already
// "20_50" and 200 is "over_200". It never returns "unsure", which no amount stands for.
QString EmotionalOnboarding::spendBand(int a)
{
    if (a < 20)
        return u"under_20"_s;
    if (a < 50)
        return u"20_50"_s;
    if (a < 100)
        return u"50_100"_s;
    if (a < 200)
        return u"100_200"_s;
    return u"over_200"_s;
}

// Picks one number inside each band, so countBand leads back to the same id: "three_five" gives 4,
// and countBand(4) is "three_five". Zero is a real answer here; no result means a missing or
// unknown id.
std::optional<int> EmotionalOnboarding::numberForSubscriptionCountId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    if (*id == u"none"_s)
        return 0;
    if (*id == u"one_two"_s)
        return 1;
    if (*id == u"three_five"_s)
        return 4;
    if (*id == u"six_ten"_s)
        return 8;
    if (*id == u"too_many"_s)
        return 20;
    return std::nullopt;
}

// Each result lies in its own band, so spendBand maps it back, as 35 does to "20_50". The open top
// band has no middle and uses 250. "unsure" gives none, just like a missing id.
std::optional<int> EmotionalOnboarding::midpointForMonthlySpendId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    if (*id == u"under_20"_s)
        return 10;
    if (*id == u"20_50"_s)
        return 35;
    if (*id == u"50_100"_s)
        return 75;
    if (*id == u"100_200"_s)
        return 150;
    if (*id == u"over_200"_s)
        return 250;
    return std::nullopt;
}

QString EmotionalOnboarding::formatUsd(qint64 value)
{
    const bool negative = value < 0;
    const QString digits = QString::number(negative ? -value : value);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Puts a comma where the digits left are a multiple of three: in "1800" that is before the
        // 8, giving "1,800". The i > 0 test keeps "180" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return negative ? u'-' + out : out;
}

QString EmotionalOnboarding::revealArtworkCountLabel(const std::optional<QString> &countId,
                                                     const std::optional<int> &countNumber)
{
    // An exact number wins over the band. 20 stands for "20 or more", so 19 shows "×19" and 20
    // shows "×20+".
    if (countNumber)
        return *countNumber < 20 ? u"×"_s + QString::number(*countNumber) : u"×20+"_s;
    const QString id = countId.value_or(QString());
    if (id == u"one_two"_s)
        return u"×1–2"_s;
    if (id == u"three_five"_s)
        return u"×3–5"_s;
    if (id == u"six_ten"_s)
        return u"×6–10"_s;
    // Reached by "too_many", but also by "none", an unknown id or no id at all.
    return u"×many"_s;
}

std::optional<QString> EmotionalOnboarding::revealArtworkMonthlyLabel(const std::optional<QString> &spendId,
                                                                      const std::optional<int> &amount)
{
    // 300 is the top of the amount range and means "or more", hence the plus sign from there on.
    // Below it the exact amount is shown, even 0 as "$0/mo".
    if (amount)
        return *amount < 300 ? u"$"_s + QString::number(*amount) + u"/mo"_s : u"$300+/mo"_s;
    // The middle bands show the same amounts as midpointForMonthlySpendId; the two outer bands
    // show their limit instead. "unsure" or no id leaves the artwork without a label.
    const QString id = spendId.value_or(QString());
    if (id == u"under_20"_s)
        return u"<$20/mo"_s;
    if (id == u"20_50"_s)
        return u"~$35/mo"_s;
    if (id == u"50_100"_s)
        return u"~$75/mo"_s;
    if (id == u"100_200"_s)
        return u"~$150/mo"_s;
    if (id == u"over_200"_s)
        return u"$200+/mo"_s;
    return std::nullopt;
}

QString EmotionalOnboarding::subscriptionRevealTitle(const QString &firstName,
                                                     const std::optional<QString> &spendId,
                                                     const std::optional<int> &amount,
                                                     const std::optional<QString> &countId)
{
    // Tested before the amount, because an amount left from an earlier answer must not produce a
    // bill for someone without subscriptions. A missing id never equals "none".
    if (countId == u"none"_s)
        return firstName + u", you’re already avoiding subscription bills."_s;
    if (amount) {
        if (*amount == 0)
            return firstName + u", you’re spending nothing on subscriptions right now."_s;
        // Widened to 64 bits before multiplying, so the product cannot overflow an int. 45 a month
        // becomes "540" and 300 becomes "3,600", which is worded as a minimum.
        const QString yearly = formatUsd(12 * qint64(*amount));
        if (*amount < 300)
            return firstName + u", that’s about $"_s + yearly + u" a year on subscriptions."_s;
        return firstName + u", that’s at least $"_s + yearly + u" a year on subscriptions."_s;
    }
    // Without an amount the yearly figure is twelve times a value of the band: its limit for the
    // outer bands (20 gives 240, 200 gives 2,400) and its midpoint for the others (35 gives 420).
    // These texts are fixed, so they do not follow a change in midpointForMonthlySpendId.
    const QString id = spendId.value_or(QString());
    QString phrase;
    if (id == u"under_20"_s)
        phrase = u"up to $240"_s;
    else if (id == u"20_50"_s)
        phrase = u"about $420"_s;
    else if (id == u"50_100"_s)
        phrase = u"about $900"_s;
    else if (id == u"100_200"_s)
        phrase = u"about $1,800"_s;
    else if (id == u"over_200"_s)
        phrase = u"at least $2,400"_s;
    // No phrase was chosen for "unsure", an unknown id or no id, so the sentence names no figure.
    if (phrase.isEmpty())
        return firstName + u", those monthly subscription bills can add up."_s;
    return firstName + u", that’s "_s + phrase + u" a year on subscriptions."_s;
}

QString EmotionalOnboarding::subscriptionRevealSubtitle(const std::optional<QString> &countId,
                                                        const std::optional<QString> &weeklyUseId)
{
    if (countId == u"none"_s)
        return u"With Osvara, you can keep it that way. Buy credits when you need them."_s;
    // The wording depends on both answers: using "one_two" is barely any use of ten subscriptions,
    // but may be full use when the user has only one or two. Without a known answer the first
    // sentence becomes a question.
    const QString use = weeklyUseId.value_or(QString());
    QString first;
    if (use == u"all"_s)
        first = u"You used all your subscriptions last week."_s;
    else if (use == u"half"_s)
        first = u"And you only used about half last week."_s;
    else if (use == u"one_two"_s)
        first = countId == u"one_two"_s ? u"You used one or two last week."_s
                                        : u"And you barely used them last week."_s;
    else if (use == u"none"_s)
        first = u"And you didn’t use any last week."_s;
    else
        first = u"How many did you actually use last week?"_s;
    return first + u" Osvara won’t add another subscription to your bills. Buy credits when you need them."_s;
}

QString EmotionalOnboarding::yearlySpendLabel(int amount)
{
    if (amount == 0)
        return u"Nothing yet"_s;
    // Below the cap the year is calculated: 25 a month gives "$300". From 300 on the text is fixed
    // at twelve times the cap, with a plus.
    if (amount < 300)
        return u"That’s $"_s + formatUsd(12 * qint64(amount)) + u" a year"_s;
    return u"That’s $3,600+ a year"_s;
}

} // namespace osvara::onboarding
