/*
 * Copies the resolved header state field by field into the value QML reads, turning the tone enum
 * into a string on the way. It makes no decisions of its own, so a change in what the header shows
 * belongs in ServiceDetailHeaderState.
 */
#include "feature/store/view/service_detail_header_value.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServiceDetailHeaderValue ServiceDetailHeaderValue::from(const ServiceDetailHeaderState &s)
{
    ServiceDetailHeaderValue v;
    v.name = s.name;
    v.tagline = s.tagline;
    v.logoUrl = s.logoUrl;
    v.isRunning = s.isRunning;
    v.actionLabel = s.actionLabel;
    v.actionEnabled = s.actionEnabled;
    v.actionBusy = s.actionBusy;
    v.determinate = s.determinate;
    v.progress = s.progress;
    v.showsStopMark = s.showsStopMark;
    v.cancellable = s.cancellable;
    v.progressAccessibleName = s.progressAccessibleName;
    v.progressAccessibleValue = s.progressAccessibleValue;
    v.statusText = s.statusText;
    v.detailText = s.detailText;
    v.showsStatusButton = s.showsStatusButton;
    // There is no default branch: a tone without a case here would leave v.tone at its initial
    // "info", so a new enumerator needs its own string.
    switch (s.tone) {
    case ServiceDetailHeaderState::Tone::error:
        v.tone = u"error"_s;
        break;
    case ServiceDetailHeaderState::Tone::warning:
        v.tone = u"warning"_s;
        break;
    case ServiceDetailHeaderState::Tone::active:
        v.tone = u"active"_s;
        break;
    case ServiceDetailHeaderState::Tone::info:
        v.tone = u"info"_s;
        break;
    }
    v.warningIcon = s.warningIcon;
    v.statusTitle = s.statusTitle;
    v.statusMessage = s.statusMessage;
    v.statusAccessibleName = s.statusAccessibleName;
    return v;
}

} // namespace osvara::store
