#pragma once
// The transport of error reports: sends one finished event to the error-reporting service.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QJsonObject>
#include <QString>

namespace osvara::core {

class ErrorReportClient {
public:
    virtual ~ErrorReportClient() = default;
    // Completes when the service accepted the event, or with the reason it was not sent.
    virtual Future<Expected<Done, QString>> captureEvent(const QJsonObject &event) = 0;
};

} // namespace osvara::core
