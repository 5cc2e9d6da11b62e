#pragma once
// RouteView: the page the root view opens for a route, as QML sees it: its view, its properties,
// and which of the root's collaborators it takes.
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace osvara::app {

struct RouteView {
    Q_GADGET
    QML_VALUE_TYPE(routeView)
    QML_UNCREATABLE("Resolved by the route table")
    Q_PROPERTY(QUrl source MEMBER source FINAL)
    Q_PROPERTY(QVariantMap properties MEMBER properties FINAL)
    Q_PROPERTY(bool signIn MEMBER signIn FINAL)
    Q_PROPERTY(bool chat MEMBER chat FINAL)
public:
    QUrl source;
    QVariantMap properties;
    bool signIn = false; // takes the sign-in controller and navigator
    bool chat = false;   // takes the user's chat controller
};

} // namespace osvara::app
