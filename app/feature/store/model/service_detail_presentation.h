#pragma once
// ServiceDetailPresentation: what the agent detail header shows for a pack and the operation that
// concerns it: the primary action and its label, the status and detail lines, whether the agent is
// active or in error, and the operation with its progress. A pure value, computed on every change.
#include "feature/store/model/saas_pack_operation.h"
#include "feature/store/model/service_pack.h"

#include <QObject>

namespace osvara::store {

namespace ServicePrimaryActionNs {
Q_NAMESPACE
enum class ServicePrimaryAction { acquire, install, turnOn, update, disable, retry, checkAgain, unavailable };
Q_ENUM_NS(ServicePrimaryAction)
} // namespace ServicePrimaryActionNs
using ServicePrimaryActionNs::ServicePrimaryAction;

// "ServicePrimaryAction." and the value's name.
QString toString(ServicePrimaryAction action);

class ServiceDetailPresentation {
    Q_GADGET
    Q_PROPERTY(int action READ actionValue CONSTANT FINAL)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel CONSTANT FINAL)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT FINAL)
    Q_PROPERTY(QString detailText READ detailText CONSTANT FINAL)
    Q_PROPERTY(bool isActive MEMBER isActive CONSTANT FINAL)
    Q_PROPERTY(bool isError MEMBER isError CONSTANT FINAL)
    Q_PROPERTY(bool isRunning READ isRunning CONSTANT FINAL)
    Q_PROPERTY(bool canCancel READ canCancel CONSTANT FINAL)
    Q_PROPERTY(bool hasDeterminateProgress READ hasDeterminateProgress CONSTANT FINAL)
    Q_PROPERTY(double progressValue READ progressValue CONSTANT FINAL)
public:
    ServicePrimaryAction action = ServicePrimaryAction::unavailable;
    QString actionLabel;
    QString statusText;
    std::optional<QString> detail;
    bool isActive = false;
    bool isError = false;
    std::optional<SaasPackOperation> operation;

    static ServiceDetailPresentation resolve(const std::optional<SaasPackOperation> &operation,
                                             const ServicePack &pack);

    // An operation is shown and it is not terminal.
    bool isRunning() const;
    // Running, in a state the store can still cancel.
    bool canCancel() const;
    bool hasDeterminateProgress() const;
    // The percentage over 100 clamped to 0..1 while the progress is determinate; else none.
    std::optional<double> progress() const;

    int actionValue() const { return int(action); }
    QString detailText() const { return detail.value_or(QString()); }
    double progressValue() const { return progress().value_or(0.0); }

private:
    static ServiceDetailPresentation _baseAction(const ServicePack &pack);
    static QString _runningStatus(const SaasPackOperation &operation);
};

} // namespace osvara::store
