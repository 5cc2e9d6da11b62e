/*
 * Turns the list of pending approvals into banner rows that count down, expire and ask to be
 * dismissed. update merges a new list into _banners, carrying over running timers, and refresh
 * derives the rows from the banners, their order and the present time. A ticker repeats refresh
 * while there are banners. The model never drops a banner by itself: dismissal and decisions only
 * call an action, and the row goes when a later update lacks it.
 */
#include "feature/chat/controller/page/approval_banner_model.h"

#include "feature/chat/controller/timeline/approval_banner_text.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

ApprovalBannerModel::ApprovalBannerModel(core::Scheduler &clock, Actions actions, QObject *parent)
    : KeyedRowsModel(parent), _clock(clock), _actions(std::move(actions))
{}

ApprovalBannerModel::~ApprovalBannerModel()
{
    // The timers' callbacks capture this, so none may outlive the model; the clock must still
    // exist here.
    for (const Banner &b : std::as_const(_banners))
        if (b.dismissal)
            _clock.cancel(b.dismissal);
    if (_ticker)
        _clock.cancel(_ticker);
}

QHash<int, QByteArray> ApprovalBannerModel::roleNames() const
{
    return {{ApprovalIdRole, "approvalId"},
            {SentenceRole, "sentence"},
            {CountdownRole, "countdown"},
            {ExpiredRole, "expired"}};
}

QVariant ApprovalBannerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const Row &r = _rows.at(index.row());
    switch (role) {
    case ApprovalIdRole:
        return r.id;
    case SentenceRole:
        return r.sentence;
    case CountdownRole:
        return r.countdown;
    case ExpiredRole:
        return r.expired;
    default:
        return {};
    }
}

void ApprovalBannerModel::update(const QList<PendingApproval> &approvals)
{
    QList<QString> order;
    QHash<QString, Banner> next;
    for (const PendingApproval &a : approvals) {
        if (next.contains(a.id))
            continue; // the first of equal ids
        Banner b;
        const auto it = _banners.constFind(a.id);
        if (it != _banners.cend() && it->approval.expired == a.expired) {
            // With the same expired flag the banner keeps its dismissal timer, so repeated lists
            // do not postpone the dismissal.
            b = *it;
        } else if (it != _banners.cend() && it->dismissal) {
            _clock.cancel(it->dismissal); // the approval changed: its banner starts over
        }
        b.approval = a;
        next.insert(a.id, b);
        order.append(a.id);
    }
    // A timer left running would find its id again if the approval came back, and dismiss the new
    // banner early.
    for (auto it = _banners.cbegin(); it != _banners.cend(); ++it)
        if (!next.contains(it.key()) && it->dismissal)
            _clock.cancel(it->dismissal);
    _banners = std::move(next);
    _order = std::move(order);
    if (_order.isEmpty() && _ticker) {
        _clock.cancel(_ticker);
        _ticker = 0;
    } else if (!_order.isEmpty() && !_ticker) {
        _ticker = _clock.start(tickMs, [this] { tick(); });
    }
    refresh();
}

void ApprovalBannerModel::refresh()
{
    const qint64 now = _clock.nowMilliseconds();
    QList<Row> rows;
    for (const QString &id : std::as_const(_order)) {
        Banner &b = _banners[id];
        b.expired = approvalExpired(b.approval.expiresAt, b.approval.expired, now);
        // dismissalScheduled stays true after the timer has fired, so an expired banner that
        // remains in the list is dismissed once, not on every tick.
        if (b.expired && !b.dismissalScheduled) {
            b.dismissalScheduled = true;
            const QString conversation = b.approval.conversationId;
            b.dismissal = _clock.start(dismissalDelayMs, [this, id, conversation] {
                // Looked up again by id: update replaces _banners, so a reference kept from the
                // loop could dangle.
                const auto it = _banners.find(id);
                if (it == _banners.end())
                    return;
                // Cleared before the action, which may lead to an update that changes _banners.
                it->dismissal = 0;
                if (_actions.dismiss)
                    _actions.dismiss(id, conversation);
            });
        }
        Row r;
        r.id = id;
        r.expired = b.expired;
        r.sentence = approvalPrimaryText(b.approval.summary);
        r.countdown = b.expired
                          ? QString()
                          : u"Expires in "_s +
                                QString::number(approvalRemainingSeconds(b.approval.expiresAt, now)) + u"s"_s;
        rows.append(r);
    }
    // update dropped repeated ids, so the keys are unique, as syncRows needs.
    syncRows(_rows, 0, _rows.size(), rows, [](const Row &r) { return r.id; });
}

void ApprovalBannerModel::tick()
{
    // The timer that called this is spent; with its handle cleared, a later update can start a new
    // ticker.
    _ticker = 0;
    if (_order.isEmpty())
        return;
    _ticker = _clock.start(tickMs, [this] { tick(); });
    refresh();
}

void ApprovalBannerModel::resolve(const QString &approvalId, const QString &decision)
{
    // A decision for an id no longer held, such as a late click on a banner that just left, is
    // ignored.
    if (_actions.resolve && _banners.contains(approvalId))
        _actions.resolve(approvalId, decision);
}

void ApprovalBannerModel::allow(const QString &approvalId)
{
    resolve(approvalId, u"allow-once"_s);
}

void ApprovalBannerModel::alwaysAllow(const QString &approvalId)
{
    resolve(approvalId, u"allow-always"_s);
}

void ApprovalBannerModel::decline(const QString &approvalId)
{
    resolve(approvalId, u"deny"_s);
}

} // namespace osvara::chat
