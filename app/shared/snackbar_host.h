#pragma once
// SnackbarHost: the root overlay's link to the snackbar queue. While it exists, toasts are shown
// (it publishes the one on screen) and the queue knows the brightness of the theme in force.
#include "core/toast/snackbar_controller.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

class SnackbarHost : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(osvara::core::SnackbarController *current READ current NOTIFY currentChanged FINAL)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    explicit SnackbarHost(QObject *parent = nullptr);
    ~SnackbarHost() override;

    core::SnackbarController *current() const;
    bool dark() const { return _dark; }
    void setDark(bool dark);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void currentChanged();
    void darkChanged();

private:
    bool _dark = true;
};

} // namespace osvara::shared
