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
    Q_PROPERTY(bool shell MEMBER shell FINAL)
    Q_PROPERTY(bool welcome MEMBER welcome FINAL)
    Q_PROPERTY(bool onboardingSetup MEMBER onboardingSetup FINAL)
public:
    QUrl source;
    QVariantMap properties;
    bool signIn = false;          // takes the sign-in controller and navigator
    bool shell = false;           // takes a new shell controller
    bool welcome = false;         // takes a new welcome screen controller
    bool onboardingSetup = false; // takes a new setup screen controller
};

} // namespace osvara::app
