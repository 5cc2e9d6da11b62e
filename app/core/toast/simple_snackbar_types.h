/*
 * Plain value types that carry a toast from the code that builds it to the view that draws it.
 * Builders set the members directly on a default instance; readers can use the declared
 * properties, where an absent icon, button, border or shadow appears as a false flag plus a
 * fallback value, so the two belong together. Callbacks are not properties and are reached from
 * C++. The layout getters are computed from the members on each read, so they follow later changes
 * to padding, icon or button.
 */
#pragma once
// The description of one toast: its content, timing and appearance. Views read it; the controller
// and the queue decide when it shows.
#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {

// Gives the enumerations a meta-object, so that a property such as rowStyle can use them as a
// registered type.
class SimpleSnackBarTypes {
    Q_GADGET
public:
    enum class SnackPosition { TOP };
    Q_ENUM(SnackPosition)
    enum class SnackStyle { FLOATING };
    Q_ENUM(SnackStyle)
    enum class SnackbarStatus { NONE = -1, OPENING, OPEN, CLOSING, CLOSED };
    // NONE is -1, so the remaining states count from 0: OPENING 0, OPEN 1, CLOSING 2, CLOSED 3.
    Q_ENUM(SnackbarStatus)
    enum class RowStyle { none, icon, action, all };
    Q_ENUM(RowStyle)
};

using SnackPosition = SimpleSnackBarTypes::SnackPosition;
using SnackStyle = SimpleSnackBarTypes::SnackStyle;
using SnackbarStatus = SimpleSnackBarTypes::SnackbarStatus;
using RowStyle = SimpleSnackBarTypes::RowStyle;

// Brace lists fill this as left, top, right, bottom: {16, 10, 16, 0} leaves no space below.
struct SnackbarInsets {
    Q_GADGET
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double right MEMBER right)
    Q_PROPERTY(double bottom MEMBER bottom)
public:
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const SnackbarInsets &) const = default;
};

// One line (or block) of text of a toast; a title may carry a trailing word (the banner's "now").
struct SnackbarText {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double pixelSize MEMBER pixelSize)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(int maxLines MEMBER maxLines)
    Q_PROPERTY(QString trailingText MEMBER trailingText)
    Q_PROPERTY(QColor trailingColor MEMBER trailingColor)
    Q_PROPERTY(QString objectName MEMBER objectName)
public:
    // The toast builders fill these by position, so a reorder changes what their values mean; a
    // new field belongs at the end.
    QString text;
    QColor color;
    double pixelSize = 12;
    int weight = 400; // CSS-style weight: 400 regular, 600 semi-bold, 700 bold
    int maxLines = 0; // 0: no limit
    // Empty when the text has no trailing word; trailingColor is then left invalid by the
    // builders.
    QString trailingText;
    QColor trailingColor;
    QString objectName;
    bool operator==(const SnackbarText &) const = default;
};

// Filled by position as colour, vertical offset, blur, spread; there is no horizontal offset.
struct SnackbarShadow {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double offsetY MEMBER offsetY)
    Q_PROPERTY(double blur MEMBER blur)
    Q_PROPERTY(double spread MEMBER spread)
public:
    QColor color;
    double offsetY = 0;
    double blur = 0;
    double spread = 0;
    bool operator==(const SnackbarShadow &) const = default;
};

// Filled by position as source, size, radius, so {url, 42, 10} is a 42 wide image with radius 10.
struct SnackbarIcon {
    Q_GADGET
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(double radius MEMBER radius)
public:
    QString source; // resource path of the image
    double size = 42;
    double radius = 0;
    bool operator==(const SnackbarIcon &) const = default;
};

// SimpleSnackBarView: the immutable description of a toast. Durations in milliseconds.
struct SimpleSnackBarView {
    // A gadget has no signals, so altering a member notifies no reader.
    Q_GADGET
    Q_PROPERTY(osvara::core::SnackbarText titleText MEMBER titleText)
    Q_PROPERTY(osvara::core::SnackbarText messageText MEMBER messageText)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor)
    Q_PROPERTY(bool hasShadow READ hasShadow)
    Q_PROPERTY(osvara::core::SnackbarShadow shadow READ shadow)
    Q_PROPERTY(bool hasIcon READ hasIcon)
    Q_PROPERTY(osvara::core::SnackbarIcon iconView READ iconView)
    Q_PROPERTY(bool hasMainButton READ hasMainButton)
    Q_PROPERTY(QString mainButtonText READ mainButtonText)
    Q_PROPERTY(int displayDuration MEMBER displayDuration)
    Q_PROPERTY(double maxWidth READ maxWidthOrZero)
    Q_PROPERTY(osvara::core::SnackbarInsets margin MEMBER margin)
    Q_PROPERTY(osvara::core::SnackbarInsets padding MEMBER padding)
    Q_PROPERTY(double borderRadius MEMBER borderRadius)
    Q_PROPERTY(bool hasBorder READ hasBorder)
    Q_PROPERTY(QColor borderColor READ borderColorOrTransparent)
    Q_PROPERTY(double borderWidth READ borderWidthOrZero)
    Q_PROPERTY(int forwardAnimationCurve READ forwardCurve)
    Q_PROPERTY(int reverseAnimationCurve READ reverseCurve)
    Q_PROPERTY(int animationDuration MEMBER animationDuration)
    Q_PROPERTY(double backdropBlur MEMBER backdropBlur)
    Q_PROPERTY(double iconSlotWidthResolved READ iconSlotWidthResolved)
    Q_PROPERTY(double textLeftPadding READ textLeftPadding)
    Q_PROPERTY(double textRightPadding READ textRightPadding)
    Q_PROPERTY(double mainButtonRightPadding READ mainButtonRightPadding)
    Q_PROPERTY(double messageTopMargin READ messageTopMargin)
    Q_PROPERTY(osvara::core::SimpleSnackBarTypes::RowStyle rowStyle READ rowStyle)
public:
    // The presence of this struct in its optional decides hasMainButton() and rowStyle(), even if
    // the text is empty. onPressed may be empty as well, so test it before calling.
    struct MainButton {
        QString text;
        std::function<void()> onPressed;
    };

    SnackbarText titleText;
    SnackbarText messageText;
    QColor backgroundColor;
    // The properties expose only the first entry through shadow(); further ones need direct access
    // to the list.
    QList<SnackbarShadow> boxShadows;
    std::optional<SnackbarIcon> icon;
    // When set, it is used as it stands instead of the width derived from the padding; without an
    // icon it is ignored and the slot is 0.
    std::optional<double> iconSlotWidth;
    bool shouldIconPulse = true; // accepted; it has no visible effect
    std::optional<MainButton> mainButton;
    // Empty by default, and calling an empty std::function throws, so test it first.
    std::function<void()> onTap;
    int displayDuration = 0;
    // Absent and 0 look the same through maxWidthOrZero(); only this member tells them apart.
    std::optional<double> maxWidth;
    SnackbarInsets margin;
    SnackbarInsets padding;
    double borderRadius = 0;
    std::optional<QColor> borderColor;
    // Counts only together with borderColor; a width alone draws no border.
    std::optional<double> borderWidth;
    SnackPosition snackPosition = SnackPosition::TOP;
    SnackStyle snackStyle = SnackStyle::FLOATING;
    QEasingCurve::Type forwardAnimationCurve = QEasingCurve::OutCirc;
    QEasingCurve::Type reverseAnimationCurve = QEasingCurve::OutCirc;
    int animationDuration = 0;
    double backdropBlur = 0;

    bool hasShadow() const { return !boxShadows.isEmpty(); }
    // An empty list yields a default shadow, because first() requires at least one element.
    SnackbarShadow shadow() const { return boxShadows.isEmpty() ? SnackbarShadow{} : boxShadows.first(); }
    bool hasIcon() const { return icon.has_value(); }
    // The fallback has size 42 and an empty source, so a size above zero does not show that an
    // icon exists; ask hasIcon().
    SnackbarIcon iconView() const { return icon.value_or(SnackbarIcon{}); }
    bool hasMainButton() const { return mainButton.has_value(); }
    QString mainButtonText() const { return mainButton ? mainButton->text : QString(); }
    double maxWidthOrZero() const { return maxWidth.value_or(0); }
    bool hasBorder() const { return borderColor.has_value(); }
    QColor borderColorOrTransparent() const { return borderColor.value_or(QColor(Qt::transparent)); }
    // Tied to the colour so that it agrees with hasBorder(): width 0.75 without a colour reads as
    // 0, and a colour without a width also gives 0.
    double borderWidthOrZero() const { return borderColor ? borderWidth.value_or(0) : 0; }
    // The curve's enumeration converts implicitly to the int that the property declares.
    int forwardCurve() const { return forwardAnimationCurve; }
    int reverseCurve() const { return reverseAnimationCurve; }

    // Layout rules of the toast row.
    double iconSlotWidthResolved() const;
    // With an icon the left padding no longer applies to the text and 4 takes its place; a button
    // does the same on the right with 8.
    double textLeftPadding() const;
    double textRightPadding() const;
    double mainButtonRightPadding() const;
    double messageTopMargin() const { return 6; }
    // Icon and button together give all, a single one gives icon or action, and neither gives
    // none.
    RowStyle rowStyle() const;
};

} // namespace osvara::core
