/*
 * Turns a message into a finished toast description and hands it to the snackbar queue. The show
 * functions supply texts, colours and callbacks; the view functions only build the description and
 * touch no queue, so a layout can be examined without showing it. Small notices share one look
 * that differs by background and title, while the banner and the scheduled result each set their
 * own. The banner's theme is read when it is requested, not when it appears.
 */
#include "core/toast/qent_toast.h"

#include "core/theme/app_asset.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

QColor toastArgb(quint32 value)
{
    // The value is read as 0xAARRGGBB with its alpha kept; the QColor constructor that takes a
    // QRgb would make it opaque. 0xF222242B has alpha 0xF2, 242 of 255.
    return QColor::fromRgba(value);
}

// Palette of the notification banner.
struct NotificationBannerColors {
    QColor background;
    QColor border;
    QColor shadow;
    QColor title;
    QColor message;
    QColor now;
};

NotificationBannerColors bannerColors(bool dark)
{
    // Both lists follow the field order of the struct: background, border, shadow, title, message,
    // now. Reordering the fields would swap colours without a compile error.
    if (dark)
        return {toastArgb(0xF222242B), toastArgb(0x24FFFFFF), toastArgb(0x70000000),
                toastArgb(0xFFF9F9FB), toastArgb(0xFFE2E3E8), toastArgb(0xFFAAAEB9)};
    return {toastArgb(0xF5F7F7FA), toastArgb(0x1A111318), toastArgb(0x2E111318),
            toastArgb(0xFF15161A), toastArgb(0xFF3F434C), toastArgb(0xFF747986)};
}

} // namespace

SimpleSnackBarView QentToast::minimalView(const QColor &background, const QString &message,
                                          const QString &title)
{
    SimpleSnackBarView v;
    // Filled by position: text, colour, pixel size, weight, line limit, trailing word, its colour,
    // object name. The title is held to one line, the message to three.
    v.titleText = SnackbarText{title, toastArgb(0xFFF3F4F6), 12.5, 600, 1, {}, {}, {}};
    v.messageText = SnackbarText{message, toastArgb(0xFFD1D5DB), 12, 400, 3, {}, {}, {}};
    v.animationDuration = 220;
    v.backgroundColor = background;
    v.displayDuration = 2800;
    v.margin = {16, 10, 16, 0};
    v.padding = {13, 9, 13, 9};
    v.backdropBlur = 0;
    v.borderRadius = 10;
    v.maxWidth = 380;
    v.borderColor = toastArgb(0xFF393A42);
    v.borderWidth = 0.75;
    // 0.32 * 255 is 81.6, so the alpha becomes 82; then come offset 7, blur 18 and spread 0.
    v.boxShadows = {SnackbarShadow{QColor(0, 0, 0, qRound(0.32 * 255)), 7, 18, 0}};
    return v;
}

void QentToast::showError(const QString &message, const std::optional<QString> &title)
{
    SnackbarQueue::instance().snackbar(
        minimalView(toastArgb(0xFF24191C), message, title.value_or(u"Error"_s)));
}

void QentToast::showSuccess(const QString &message)
{
    SnackbarQueue::instance().snackbar(minimalView(toastArgb(0xFF171C19), message, u"Success"_s));
}

void QentToast::showHint(const QString &message, const std::optional<QString> &title)
{
    SnackbarQueue::instance().snackbar(
        minimalView(toastArgb(0xFF15191F), message, title.value_or(u"Notice"_s)));
}

QString QentToast::withoutRepeatedTitle(const QString &title, const QString &message)
{
    const QString t = title.trimmed();
    static const QRegularExpression lineBreak(u"\r?\n"_s);
    QStringList lines;
    // Blank lines are dropped in this loop, so a repeated title is found even when empty lines
    // stand between it and the rest.
    for (const QString &line : message.trimmed().split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    // Compared without regard to case, and only when another line follows, so a message that is
    // just the title is kept. Title "Done" with the lines "done" and "All saved" gives "All
    // saved"; with "done" alone it gives "done".
    if (lines.size() > 1 && lines.first().toLower() == t.toLower())
        lines.removeFirst();
    const QString joined = lines.join(u' ');
    // The fallback serves a message that is empty or only whitespace, so the banner has a body in
    // that case too.
    return joined.isEmpty() ? u"Open Osvara to view this update."_s : joined;
}

SimpleSnackBarView QentToast::notificationView(const QString &title, const QString &message,
                                               std::function<void()> onTap, bool dark)
{
    const NotificationBannerColors c = bannerColors(dark);
    SimpleSnackBarView v;
    v.titleText =
        SnackbarText{title.trimmed(), c.title, 15, 700, 1, u"now"_s, c.now, u"osvara-notification-title"_s};
    v.messageText = SnackbarText{withoutRepeatedTitle(title, message), c.message, 14, 400, 2, {}, {},
                                 u"osvara-notification-message"_s};
    v.icon = SnackbarIcon{AppAsset::url(AppAsset::appIcon()).toString(), 42, 10};
    // Replaces the derived width: with a left padding of 8 that would be 42, exactly the icon's
    // size, leaving no room around it.
    v.iconSlotWidth = 60;
    v.shouldIconPulse = false;
    v.animationDuration = 320;
    v.backgroundColor = c.background;
    v.displayDuration = 5000;
    v.margin = {12, 6, 12, 0};
    v.padding = {8, 10, 12, 11};
    v.backdropBlur = 22;
    v.borderRadius = 22;
    v.maxWidth = 520;
    v.borderColor = c.border;
    v.borderWidth = 0.75;
    v.boxShadows = {SnackbarShadow{c.shadow, 9, 24, 0}};
    v.forwardAnimationCurve = QEasingCurve::OutCubic;
    v.reverseAnimationCurve = QEasingCurve::InCubic;
    v.onTap = std::move(onTap);
    return v;
}

std::shared_ptr<SnackbarController> QentToast::showNotification(const QString &title, const QString &message,
                                                                std::function<void()> onTap)
{
    SnackbarQueue &queue = SnackbarQueue::instance();
    // The palette is fixed at this point; when the queue cannot tell whether the overlay is dark,
    // dark is used.
    return queue.snackbar(
        notificationView(title, message, std::move(onTap), queue.overlayDark().value_or(true)));
}

SimpleSnackBarView QentToast::taskResultView(const QString &message, std::function<void()> onView)
{
    SimpleSnackBarView v;
    v.titleText = SnackbarText{u"Scheduled result"_s, toastArgb(0xFFF3F4F6), 13, 600, 0, {}, {}, {}};
    v.messageText = SnackbarText{message, toastArgb(0xFFD1D5DB), 12.5, 400, 0, {}, {}, {}};
    // Copied here and moved in the next statement; moving first would leave the button with an
    // unspecified function.
    v.mainButton = SimpleSnackBarView::MainButton{u"View"_s, onView};
    v.onTap = std::move(onView);
    v.animationDuration = 260;
    v.backgroundColor = toastArgb(0xFF15191F);
    v.displayDuration = 4500;
    v.margin = {12, 0, 12, 0};
    v.padding = {14, 10, 14, 10};
    v.backdropBlur = 0;
    v.borderRadius = 12;
    // Border, width limit and shadows stay unset, so hasBorder() and hasShadow() are false and
    // maxWidthOrZero() gives 0.
    return v;
}

void QentToast::showTaskResult(const QString &message, std::function<void()> onView)
{
    SnackbarQueue::instance().snackbar(taskResultView(message, std::move(onView)));
}

} // namespace osvara::core
