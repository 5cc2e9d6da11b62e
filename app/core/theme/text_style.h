#pragma once
// A text style: family, size, line-height factor, letter spacing and weight (absent: inherited).
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <optional>

namespace osvara::core {

struct TextStyle {
    Q_GADGET
    Q_PROPERTY(QString family MEMBER family)
    Q_PROPERTY(double fontSize MEMBER fontSize)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double letterSpacing READ letterSpacingOrZero)
    Q_PROPERTY(int weight READ weightOrRegular)
    Q_PROPERTY(QFont font READ font)
    Q_PROPERTY(QColor color MEMBER color)
public:
    QString family;
    double fontSize = 14;
    double height = 1.0;                 // line height as a factor of the font size
    std::optional<double> letterSpacing; // logical pixels
    std::optional<int> weight;           // 100..900
    QColor color;                        // invalid: inherited

    double letterSpacingOrZero() const { return letterSpacing.value_or(0); }
    int weightOrRegular() const { return weight.value_or(400); }
    // The QFont for the style (pixel size, weight, spacing).
    QFont font() const;
    TextStyle withColor(QColor c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    bool operator==(const TextStyle &) const = default;
};

} // namespace osvara::core
