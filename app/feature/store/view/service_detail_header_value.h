/*
 * Gives QML a read-out of the detail page's header as a value type, so bindings need neither the
 * model type nor its enum. from() builds it from a resolved ServiceDetailHeaderState, and equality
 * lets two snapshots be compared.
 */
#pragma once
// ServiceDetailHeaderValue: the header's decided values as QML reads them.
#include "feature/store/model/service_detail_header_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

// A new field takes three edits: the member, its Q_PROPERTY and the copy in from(). If the copy is
// forgotten, the code still compiles and QML reads the default set here.
struct ServiceDetailHeaderValue {
    Q_GADGET
    QML_VALUE_TYPE(serviceDetailHeaderValue)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString tagline MEMBER tagline)
    Q_PROPERTY(QString logoUrl MEMBER logoUrl)
    Q_PROPERTY(bool isRunning MEMBER isRunning)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(bool actionEnabled MEMBER actionEnabled)
    Q_PROPERTY(bool actionBusy MEMBER actionBusy)
    Q_PROPERTY(bool determinate MEMBER determinate)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool showsStopMark MEMBER showsStopMark)
    Q_PROPERTY(bool cancellable MEMBER cancellable)
    Q_PROPERTY(QString progressAccessibleName MEMBER progressAccessibleName)
    Q_PROPERTY(QString progressAccessibleValue MEMBER progressAccessibleValue)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString detailText MEMBER detailText)
    Q_PROPERTY(bool showsStatusButton MEMBER showsStatusButton)
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(bool warningIcon MEMBER warningIcon)
    Q_PROPERTY(QString statusTitle MEMBER statusTitle)
    Q_PROPERTY(QString statusMessage MEMBER statusMessage)
    Q_PROPERTY(QString statusAccessibleName MEMBER statusAccessibleName)
public:
    QString name;
    QString tagline;
    QString logoUrl;
    bool isRunning = false;
    QString actionLabel;
    bool actionEnabled = false;
    bool actionBusy = false;
    bool determinate = false;
    // Compared exactly by the defaulted equality, so even a tiny step in progress makes two
    // headers differ.
    double progress = 0;
    bool showsStopMark = false;
    bool cancellable = false;
    QString progressAccessibleName;
    QString progressAccessibleValue;
    QString statusText;
    QString detailText;
    bool showsStatusButton = false;
    // Held as text so that QML can compare it without the C++ enum being registered.
    QString tone = QStringLiteral("info"); // "info", "active", "warning" or "error"
    bool warningIcon = false;
    QString statusTitle;
    QString statusMessage;
    QString statusAccessibleName;

    static ServiceDetailHeaderValue from(const ServiceDetailHeaderState &state);
    // Defaulted, so a new member joins the comparison without further work.
    bool operator==(const ServiceDetailHeaderValue &) const = default;
};

} // namespace osvara::store
