#pragma once
// ApprovalBannerModel: one banner per pending approval of the open conversation, in the state's
// order, keyed by the approval id. Each says what is asked, counts down to its expiry (redrawn
// every second) and, once expired, shows "Approval expired" and is dismissed 1,200 ms later. A
// banner whose approval changes its expired flag starts over. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/runtime/pending_approval.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::chat {

class ApprovalBannerModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat page controller")
public:
    static constexpr int tickMs = 1'000;
    static constexpr int dismissalDelayMs = 1'200;

    enum Role { ApprovalIdRole = Qt::UserRole + 1, SentenceRole, CountdownRole, ExpiredRole };
    Q_ENUM(Role)

    struct Actions {
        // The decision ("allow-once", "allow-always", "deny") for the approval id.
        std::function<void(const QString &approvalId, const QString &decision)> resolve;
        // An expired approval leaves the chat state.
        std::function<void(const QString &approvalId, const QString &conversationId)> dismiss;
    };

    struct Row {
        QString id;
        QString sentence;
        QString countdown; // "Expires in 42s"
        bool expired = false;
        bool operator==(const Row &) const = default;
    };

    ApprovalBannerModel(core::Scheduler &clock, Actions actions, QObject *parent = nullptr);
    ~ApprovalBannerModel() override;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Row> &rows() const { return _rows; }

    // Follows the state's pending approvals; an empty list stops the ticker.
    void update(const QList<PendingApproval> &approvals);
    // Drops every banner and its timers (the page closed).
    void clear() { update({}); }

    Q_INVOKABLE void allow(const QString &approvalId);
    Q_INVOKABLE void alwaysAllow(const QString &approvalId);
    Q_INVOKABLE void decline(const QString &approvalId);

private:
    struct Banner {
        PendingApproval approval;
        bool expired = false;
        bool dismissalScheduled = false;
        core::Scheduler::TimerId dismissal = 0;
    };

    void refresh();
    void tick();
    void resolve(const QString &approvalId, const QString &decision);

    core::Scheduler &_clock;
    Actions _actions;
    QList<QString> _order;
    QHash<QString, Banner> _banners;
    QList<Row> _rows;
    core::Scheduler::TimerId _ticker = 0;
};

} // namespace osvara::chat
