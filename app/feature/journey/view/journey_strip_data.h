#pragma once
// JourneyStripData: a month strip as a value the views pass to its painter.
#include "feature/journey/journey_calendar.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

struct JourneyStripData {
    Q_GADGET
    QML_VALUE_TYPE(journeyStripData)
    Q_PROPERTY(int columns READ columns FINAL)
public:
    JourneyStrip strip;
    int columns() const { return strip.columns; }
    bool operator==(const JourneyStripData &) const = default;
};

} // namespace osvara::journey
