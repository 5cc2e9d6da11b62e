/*
 * Maps a progress through a selectable easing curve and exposes the result as a bindable value.
 * Progress and curve type are the only state; the value is computed on each read, so it cannot go
 * stale.
 */
#pragma once
// EasingValue: an easing curve's value at a progress, for views that derive several animations
// from one controller value.
#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

// All three properties share one signal because a change to either input also changes the value.
class EasingValue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY valueChanged FINAL)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY valueChanged FINAL)
    Q_PROPERTY(double value READ value NOTIFY valueChanged FINAL)
public:
    explicit EasingValue(QObject *parent = nullptr) : QObject(parent) {}
    double progress() const { return _progress; }
    void setProgress(double p)
    {
        // Setting an equal progress emits nothing, so bindings are not evaluated again.
        if (p == _progress)
            return;
        _progress = p;
        emit valueChanged();
    }
    int type() const { return _curve.type(); }
    void setType(int t)
    {
        if (t == _curve.type())
            return;
        _curve.setType(QEasingCurve::Type(t));
        emit valueChanged();
    }
    // With InQuad a progress of 0.5 gives 0.25. Overshooting curves such as OutBack can return
    // more than 1.
    double value() const { return _curve.valueForProgress(_progress); }
signals:
    void valueChanged();

private:
    double _progress = 0;
    QEasingCurve _curve{QEasingCurve::Linear};
};

} // namespace osvara::shared
