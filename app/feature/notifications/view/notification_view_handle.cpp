/*
 * Turns what a permission flow asks of a page into signals, and gives the flow futures that the
 * page's later calls resolve. A sheet request lives in _sheet until sheetClosed, a newer request
 * or the destructor answers it; each pushed page leaves a promise in _pages for pagePopped. The
 * sheet's texts depend on the moment of the latest request.
 */
#include "feature/notifications/view/notification_view_handle.h"

#include "core/toast/qent_toast.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

NotificationViewHandle::NotificationViewHandle(QObject *parent) : NotificationViewContext(parent) {}

NotificationViewHandle::~NotificationViewHandle()
{
    // A page that goes answers what it still owed: no decision, the pushed page gone.
    if (_sheet)
        _sheet->answer.resolve(std::nullopt);
    for (const auto &page : std::as_const(_pages))
        page.resolve(core::Done{});
}

core::Future<std::optional<NotificationPermissionDecision>>
NotificationViewHandle::showPermissionSheet(NotificationPermissionMoment moment,
                                            std::function<void()> onShown)
{
    // A newer request replaces an open sheet, whose caller gets no decision instead of waiting on
    // a promise nobody holds.
    if (_sheet)
        _sheet->answer.resolve(std::nullopt);
    _sheet = OpenSheet{{}, std::move(onShown)};
    _sheetMoment = moment;
    // Taken before the signal, because a slot that closes the sheet at once resets _sheet.
    auto answer = _sheet->answer.future();
    emit sheetChanged();
    return answer;
}

QString NotificationViewHandle::sheetTitle() const
{
    return _sheetMoment == NotificationPermissionMoment::postOnboarding ? u"Know when Osvara is ready"_s
                                                                        : u"Get updates on your tasks"_s;
}

QString NotificationViewHandle::sheetBody() const
{
    return _sheetMoment == NotificationPermissionMoment::postOnboarding
               ? u"Get notified when responses are ready or scheduled tasks need you."_s
               : u"Get notified when scheduled tasks finish or need your input."_s;
}

void NotificationViewHandle::sheetShown()
{
    if (!_sheet || !_sheet->onShown)
        return;
    // Once per showing.
    std::exchange(_sheet->onShown, {})();
}

void NotificationViewHandle::sheetClosed(int decision)
{
    if (!_sheet)
        return;
    // The promise is copied out and _sheet cleared before resolving, so that a continuation asking
    // for another sheet finds none open and its own is not wiped here.
    const auto answer = _sheet->answer;
    _sheet.reset();
    emit sheetChanged();
    // -1 gives no decision, 1 a decision holding true, and 0 or another number one holding false.
    answer.resolve(decision == NoDecision ? std::nullopt
                                          : std::optional<NotificationPermissionDecision>(
                                                NotificationPermissionDecision{decision == Enable}));
}

core::Future<core::Done> NotificationViewHandle::pushNamed(const QString &routeName)
{
    _pages.append(core::Promise<core::Done>());
    auto popped = _pages.last().future();
    emit pageRequested(routeName);
    return popped;
}

void NotificationViewHandle::pagePopped()
{
    if (!_pages.isEmpty())
        _pages.takeFirst().resolve(core::Done{});
}

void NotificationViewHandle::showErrorToast(const QString &message)
{
    emit errorToastRequested(message);
    core::QentToast::showError(message);
}

} // namespace osvara::notifications
