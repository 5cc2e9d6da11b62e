#pragma once
// PolishPass: runs a piece of a view's work in the window's polish of the current frame, after the
// layouts that asked for it during that polish and before the frame is drawn. A request made while
// a frame is laid out (a list whose content grew) runs in that frame; one made between frames runs
// in the next. Several requests before it runs give one run.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class PolishPass : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PolishPass(QQuickItem *parent = nullptr);

    Q_INVOKABLE void request();

signals:
    void ran();

protected:
    void updatePolish() override;
};

} // namespace osvara::chat
