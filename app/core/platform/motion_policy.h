#pragma once
// MotionPolicy: whether the desktop asks for no animations. One holds it for the whole application;
// the desktop's setting is read into it at start and whenever it changes, and every view and
// illustration reads it from here. Animations are on until told otherwise. UI thread only.
#include <QObject>

namespace osvara::core {

class MotionPolicy : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
public:
    explicit MotionPolicy(QObject *parent = nullptr);
    ~MotionPolicy() override;

    bool reducedMotion() const { return _reducedMotion; }
    void setReducedMotion(bool reduced);

signals:
    void reducedMotionChanged();

private:
    bool _reducedMotion = false;
};

} // namespace osvara::core
