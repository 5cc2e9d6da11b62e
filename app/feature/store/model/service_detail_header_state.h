#pragma once
// ServiceDetailHeaderState: every value the agent detail header draws, decided from the pack, its
// presentation and what the page can do now (busy, a primary handler, a cancel handler).
#include "feature/store/model/service_detail_presentation.h"

namespace osvara::store {

struct ServiceDetailHeaderState {
    enum class Tone { info, active, warning, error };

    QString name;
    QString tagline;
    QString logoUrl;
    bool isRunning = false;
    // The button while nothing runs.
    QString actionLabel;
    bool actionEnabled = false;
    bool actionBusy = false;
    // The ring while an operation runs.
    bool determinate = false;
    double progress = 0; // 0..1 when determinate
    bool showsStopMark = false;
    bool cancellable = false; // the ring is a button
    QString progressAccessibleName;
    QString progressAccessibleValue; // "34 percent"; empty without a value
    QString statusText;
    QString detailText;
    // The status button after the action.
    bool showsStatusButton = false;
    Tone tone = Tone::info;
    bool warningIcon = false;
    QString statusTitle;
    QString statusMessage;
    QString statusAccessibleName;

    static ServiceDetailHeaderState resolve(const ServicePack &pack,
                                            const ServiceDetailPresentation &presentation, bool busy,
                                            bool hasPrimaryHandler, bool hasCancelHandler);
};

} // namespace osvara::store
