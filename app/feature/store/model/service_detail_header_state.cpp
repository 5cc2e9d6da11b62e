/*
 * Works out the header's values in a single pass, keeping no state between calls. Name, tagline
 * and logo come from the pack, the action, progress and status from the presentation. Some fields
 * are read back further down, so isRunning, detailText and statusTitle must be set before the
 * lines that use them.
 */
#include "feature/store/model/service_detail_header_state.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::store {

ServiceDetailHeaderState ServiceDetailHeaderState::resolve(const ServicePack &pack,
                                                           const ServiceDetailPresentation &presentation,
                                                           bool busy, bool hasPrimaryHandler,
                                                           bool hasCancelHandler)
{
    ServiceDetailHeaderState s;
    s.name = pack.name();
    s.tagline = pack.storefrontTagline();
    s.logoUrl = pack.logoUrl().trimmed();
    s.isRunning = presentation.isRunning();
    s.actionLabel = presentation.actionLabel;
    s.actionBusy = busy;
    s.actionEnabled = presentation.action != ServicePrimaryAction::unavailable && hasPrimaryHandler && !busy;
    s.determinate = presentation.hasDeterminateProgress();
    s.progress = presentation.progress().value_or(0.0);
    // The stop mark follows the operation alone; pressing the ring also needs a cancel handler, so
    // the mark can show on a ring that is no button.
    s.showsStopMark = presentation.canCancel();
    s.cancellable = presentation.canCancel() && hasCancelHandler;
    s.progressAccessibleName =
        presentation.canCancel() ? u"Agent setup in progress. Cancel setup"_s : u"Agent setup in progress"_s;
    if (const auto value = presentation.progress())
        s.progressAccessibleValue = QString::number(qint64(std::round(*value * 100))) + u" percent"_s;
    s.statusText = presentation.statusText;
    s.detailText = presentation.detail.value_or(QString());
    // A detail that is set but empty still brings up the button; the message then falls back to
    // the generic sentence below.
    s.showsStatusButton =
        !s.isRunning && (!presentation.statusText.isEmpty() || presentation.detail.has_value());
    // An error outranks a warning: a failed operation on an offline pack gets the error tone.
    const bool warning = pack.runtimeTemporarilyUnavailable() && !presentation.isError;
    s.tone = presentation.isError    ? Tone::error
             : warning               ? Tone::warning
             : presentation.isActive ? Tone::active
                                     : Tone::info;
    s.warningIcon = presentation.isError || warning;
    const QString title = presentation.statusText.trimmed();
    s.statusTitle = title.isEmpty() ? u"Agent status"_s : title;
    const QString message = s.detailText.trimmed();
    s.statusMessage = message.isEmpty() ? u"This status may affect setup or availability."_s : message;
    s.statusAccessibleName = u"Show Agent status: "_s + s.statusTitle;
    return s;
}

} // namespace osvara::store
