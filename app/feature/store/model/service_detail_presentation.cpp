/*
 * Combines what a pack allows by itself with the operation that concerns it. resolve first asks
 * _baseAction for the pack's own action and returns that unchanged when there is no operation.
 * Otherwise it keeps the action, label and active flag, and takes status and detail from the
 * operation, so the base's own status, detail and error flag are dropped. The progress methods all
 * go through isRunning, which makes a finished operation report no progress and no way to cancel.
 */
#include "feature/store/model/service_detail_presentation.h"

#include <QMetaEnum>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QString detailNormalized(const QString &text)
{
    return text.trimmed().toLower();
}

// Leaves detail, isError and operation at their defaults; callers that need a detail or an error
// set it on the returned value.
ServiceDetailPresentation constant(ServicePrimaryAction action, QString label, QString status, bool active)
{
    ServiceDetailPresentation p;
    p.action = action;
    p.actionLabel = std::move(label);
    p.statusText = std::move(status);
    p.isActive = active;
    return p;
}

// The kinds that change an agent which stays usable while they run.
bool keepsAgentUsable(const QString &kind)
{
    return kind == u"update"_s || kind == u"sync"_s || kind == u"rollback"_s;
}

// Any kind not named here, an unknown one included, gets the text in other, which the callers word
// for enabling an agent.
QString byKind(const QString &kind, const QString &disable, const QString &sync, const QString &update,
               const QString &rollback, const QString &other)
{
    if (kind == u"disable"_s)
        return disable;
    if (kind == u"sync"_s)
        return sync;
    if (kind == u"update"_s)
        return update;
    if (kind == u"rollback"_s)
        return rollback;
    return other;
}

} // namespace

QString toString(ServicePrimaryAction action)
{
    const QMetaEnum meta = QMetaEnum::fromType<ServicePrimaryAction>();
    return u"ServicePrimaryAction."_s + QString::fromLatin1(meta.valueToKey(int(action)));
}

bool ServiceDetailPresentation::isRunning() const
{
    return operation && !operation->isTerminal();
}

// isRunning comes first because it also proves that operation is set, so the dereference after it
// is valid. hasDeterminateProgress relies on the same order.
bool ServiceDetailPresentation::canCancel() const
{
    return isRunning() && operation->canCancel();
}

bool ServiceDetailPresentation::hasDeterminateProgress() const
{
    return isRunning() && operation->hasDeterminateProgress();
}

std::optional<double> ServiceDetailPresentation::progress() const
{
    if (!hasDeterminateProgress())
        return std::nullopt;
    // The percentage is dereferenced unchecked, so hasDeterminateProgress must hold only when
    // there is one. 34 gives 0.34, and 130 is held at 1.0.
    return std::clamp(*operation->percentage() / 100.0, 0.0, 1.0);
}

// The first matching check wins, and each later one relies on those before it: past the enabled
// check the pack is known to be acquired, installed and enabled. Moving a check changes which
// action an agent offers.
ServiceDetailPresentation ServiceDetailPresentation::_baseAction(const ServicePack &pack)
{
    using A = ServicePrimaryAction;
    const QString status = detailNormalized(pack.runtimeStatus());
    if (!pack.acquired()) {
        // The cents decide whether a price is shown, the credits are the figure in it: 500 cents
        // and 50 credits read "Get for 50 credits".
        const QString label =
            pack.acquisitionPriceCents() != 0
                ? u"Get for "_s + QString::number(pack.acquisitionPriceCredits()) + u" credits"_s
                : u"Get for free"_s;
        return constant(A::acquire, label, {}, false);
    }
    // Must precede the install check, or an incompatible agent that is not installed would offer
    // "Enable".
    if (!pack.installed() && status == u"incompatible"_s) {
        ServiceDetailPresentation p =
            constant(A::unavailable, u"Update Osvara"_s, u"Osvara runtime update required"_s, false);
        p.detail = pack.runtimeFailureMessage();
        return p;
    }
    if (!pack.installed())
        return constant(A::install, u"Enable"_s, {}, false);
    if (!pack.enabled())
        return constant(A::turnOn, u"Enable"_s, {}, false);
    // Here runtimeReady alone decides isActive, so an agent whose runtime is still ready stays
    // active while the status line reports the outage.
    if (pack.runtimeTemporarilyUnavailable()) {
        ServiceDetailPresentation p = status == u"incompatible"_s
                                          ? constant(A::unavailable, u"Update Osvara"_s,
                                                     u"Osvara runtime update required"_s, pack.runtimeReady())
                                          : constant(A::checkAgain, u"Check again"_s,
                                                     u"Osvara is temporarily offline"_s, pack.runtimeReady());
        p.detail = pack.runtimeFailureMessage();
        return p;
    }
    // Checked before the failure test, so a pending status together with an unhealthy health reads
    // as checking and not as an error.
    if (pack.runtimeSetupPending())
        return constant(A::unavailable, u"Checking…"_s, u"Checking setup…"_s, false);
    if (!pack.hasRuntimeFailure() && pack.runtimeReady())
        return pack.hasUpdate() ? constant(A::update, u"Update"_s, {}, true)
                                : constant(A::disable, u"Disable"_s, {}, true);
    // Reached after a runtime failure, but also when the runtime is just not ready, for example
    // with the status "skipped". In that second case the detail is empty unless the runtime gave
    // an error text.
    ServiceDetailPresentation p = constant(A::retry, u"Try again"_s, u"Setup needs attention"_s, false);
    p.detail = pack.runtimeFailureMessage();
    p.isError = true;
    return p;
}

// The operation's code matters only while it is queued, where it tells a retry from a first start.
// Those tests must stay above the general queued case, which would otherwise hide them behind the
// "Preparing" texts.
QString ServiceDetailPresentation::_runningStatus(const SaasPackOperation &operation)
{
    const QString &state = operation.state();
    const QString &kind = operation.kind();
    const QString code = operation.code().value_or(QString());
    if (state == u"queued"_s && code == u"RUNTIME_PROGRESS_TIMEOUT"_s)
        return u"Runtime did not respond. Retrying…"_s;
    if (state == u"queued"_s &&
        (code == u"RUNTIME_RESTARTED_DURING_OPERATION"_s || code == u"RUNTIME_DISCONNECTED"_s))
        return u"Runtime restarted. Retrying…"_s;
    if (state == u"queued"_s || state == u"resolving"_s)
        return byKind(kind, u"Preparing to turn off…"_s, u"Preparing to sync…"_s, u"Preparing update…"_s,
                      u"Preparing restore…"_s, u"Preparing Agent…"_s);
    if (state == u"waiting_for_runtime"_s)
        return u"Waiting for Osvara to be ready…"_s;
    if (state == u"starting_runtime"_s)
        return u"Getting Osvara ready…"_s;
    if (state == u"downloading"_s) {
        if (!operation.percentage())
            return u"Downloading…"_s;
        // Rounded to a whole number: 41.6 reads "Downloading… 42%".
        return u"Downloading… "_s + QString::number(qint64(std::round(*operation.percentage()))) + u"%"_s;
    }
    if (state == u"verifying"_s || state == u"extracting"_s)
        return kind == u"update"_s ? u"Updating…"_s : u"Installing…"_s;
    if (state == u"health_checking"_s || state == u"activating"_s)
        return u"Finishing setup…"_s;
    // States not matched above end here and are described by the kind alone.
    return byKind(kind, u"Turning off…"_s, u"Syncing…"_s, u"Updating…"_s, u"Restoring…"_s, u"Installing…"_s);
}

ServiceDetailPresentation
ServiceDetailPresentation::resolve(const std::optional<SaasPackOperation> &operation, const ServicePack &pack)
{
    ServiceDetailPresentation base = _baseAction(pack);
    if (!operation)
        return base;
    const SaasPackOperation &op = *operation;
    ServiceDetailPresentation p;
    p.action = base.action;
    p.actionLabel = base.actionLabel;
    p.isActive = base.isActive;
    p.operation = op;
    if (!op.isTerminal()) {
        p.statusText = _runningStatus(op);
        p.detail = op.progressDetail();
        // Starting to disable an active agent makes it inactive at once, whereas an update, sync
        // or rollback leaves it active while it runs.
        p.isActive = base.isActive && keepsAgentUsable(op.kind());
        return p;
    }
    if (op.state() == u"failed"_s) {
        // Without a possible retry the button keeps the action the pack itself allows.
        if (op.canRetry()) {
            p.action = ServicePrimaryAction::retry;
            p.actionLabel = u"Try again"_s;
        }
        p.statusText = byKind(op.kind(), u"Could not turn off Agent"_s, u"Could not finish setup"_s,
                              u"Update failed"_s, u"Restore failed"_s, u"Could not enable Agent"_s);
        const QString friendly = op.progressDetail().value_or(QString());
        p.detail = op.progressDetail();
        // The installed version is consulted only when no active runtime version is set.
        const QString version = pack.activeRuntimeVersion()
                                    ? pack.activeRuntimeVersion()->trimmed()
                                    : pack.installedVersion().value_or(QString()).trimmed();
        // Tells the user that the failed change did not take the agent away. With version 1.4.0
        // and the detail "Disk full" the text is "Version 1.4.0 is still enabled. Disk full";
        // without a detail the first sentence stands alone.
        if (base.isActive && keepsAgentUsable(op.kind()) && !version.isEmpty()) {
            QString text = u"Version "_s + version + u" is still enabled."_s;
            if (!friendly.trimmed().isEmpty())
                text += u" "_s + friendly;
            p.detail = text;
        }
        p.isError = true;
        return p;
    }
    if (op.state() == u"cancelled"_s) {
        p.statusText = byKind(op.kind(), u"Turn off"_s, u"Sync"_s, u"Update"_s, u"Restore"_s, u"Setup"_s) +
                       u" cancelled"_s;
        return p;
    }
    // Every terminal state other than "failed" and "cancelled" lands here and is reported as a
    // success of its kind.
    p.statusText = byKind(op.kind(), u"Agent turned off"_s, u"Setup complete"_s, u"Updated and ready"_s,
                          u"Previous version restored"_s, u"Agent enabled"_s);
    return p;
}

} // namespace osvara::store
