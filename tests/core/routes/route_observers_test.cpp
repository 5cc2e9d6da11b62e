// The root navigator's observation: pushes, pops and replacements, made from C++ or QML, reach
// the observers in the order they were added, with the settings of the page now on top.
#include "core/navigation/navigator_key.h"
#include "core/navigation/route_observers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>

using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// Each function uses StackView.Immediate, so a change is complete without a transition and can be
// checked straight after the call. The page's objectName carries its route: "route:/files" is
// reported as /files.
const QByteArray kNavigator = R"(
import QtQuick
import QtQuick.Controls.Basic
StackView {
    width: 100; height: 100
    Component { id: page; Item {} }
    function pushPage(name) { push(page, {objectName: name}, StackView.Immediate) }
    function popPage() { pop(StackView.Immediate) }
    function replacePage(name) { replace(page, {objectName: name}, StackView.Immediate) }
}
)";

class RouteObservation : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData(kNavigator, QUrl::fromLocalFile(u"/navigation/Navigator.qml"_s));
        // If creation fails the cast gives null, and the ASSERT below stops the set-up with the
        // component's error text.
        navigator.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(navigator) << component.errorString().toStdString();
        for (const QString &who : {u"first"_s, u"second"_s}) {
            RouteObservers::Observer o;
            o.didPush = [this, who](const RouteSettings &r) { seen << who + u" push "_s + r.name; };
            o.didPop = [this, who](const RouteSettings &r) { seen << who + u" pop "_s + r.name; };
            o.didReplace = [this, who](const RouteSettings &r) { seen << who + u" replace "_s + r.name; };
            observers.addObserver(o);
        }
        key.setObservers(&observers);
        key.attach(navigator.get());
    }

    // A null name calls a method without arguments. QML functions take untyped parameters as
    // QVariant, so the name has to be wrapped as one to match.
    void call(const char *method, const QString &name = {})
    {
        if (name.isNull())
            QMetaObject::invokeMethod(navigator.get(), method);
        else
            QMetaObject::invokeMethod(navigator.get(), method, Q_ARG(QVariant, name));
    }

    // Members are destroyed in reverse order, so the key goes before the observers and the
    // navigator, and the navigator before the engine that created it.
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> navigator;
    RouteObservers observers;
    NavigatorKey key;
    QStringList seen;
};

TEST_F(RouteObservation, ReportsEveryChangeWithTheTopPageSettings)
{
    call("pushPage", u"route:/"_s);
    // The next page, "shellPage", has no "route:" prefix, so its push is reported with these
    // settings. They stay with the page: popping /files uncovers it and reports /home.
    observers.announce(RouteSettings{u"/home"_s, QVariantMap{{u"conversationId"_s, u"c1"_s}}});
    call("pushPage", u"shellPage"_s); // a page pushed from QML after its route was announced
    call("pushPage", u"route:/files"_s);
    call("popPage");
    call("replacePage", u"route:/account"_s);
    // Neither a prefix nor a new announcement, so the name is reported empty; the earlier
    // announcement was used up by "shellPage".
    call("pushPage", u"plain"_s);
    EXPECT_EQ(seen, (QStringList{u"first push /"_s, u"second push /"_s, u"first push /home"_s,
                                 u"second push /home"_s, u"first push /files"_s, u"second push /files"_s,
                                 u"first pop /home"_s, u"second pop /home"_s, u"first replace /account"_s,
                                 u"second replace /account"_s, u"first push "_s, u"second push "_s}));
}

} // namespace
