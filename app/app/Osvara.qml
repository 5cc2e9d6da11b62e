pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara
import Osvara.Auth
import Osvara.Session
import Osvara.Shared
import Osvara.Home
import Osvara.Onboarding
import Osvara.Onboarding.Controller

// The root view: the theme mode at the very top, then the application frame with one navigator
// whose first route is "/", and the toast overlay above every route.
QentThemeModeWrapper {
    id: root
    objectName: "osvaraRoot"

    required property OsvaraState appState
    // The sign-in controllers and their navigator; absent in views that show no sign-in.
    property AuthScope authScope: null
    // Builds the controller of each signed-in shell page; absent in views without a shell.
    property ShellScope shellScope: null

    Rectangle {
        // The page background of the theme in force.
        objectName: "frameBackground"
        anchors.fill: parent
        color: root.theme.scaffoldBackgroundColor
        Behavior on color {
            ColorAnimation { duration: 200 }
        }
    }

    // Installs the notification coordinator once, after the first build.
    NotificationWrapper {
        appState: root.appState
    }

    SessionWrapper {
        id: session
        anchors.fill: parent

        AppNavigator {
            id: navigator
            anchors.fill: parent
            // An expired session's pages go at once; the sign-in page follows.
            visible: !session.leaving
            Component.onCompleted: {
                root.appState.attachNavigator(navigator)
                // The splash of "/" chooses where the start goes.
                const splash = root.appState.newSplash()
                if (splash)
                    navigator.replace(null, splashPage, {controller: splash})
            }
        }
    }

    Component {
        id: splashPage
        SplashScreenPage {}
    }
    // The e-mail sign-in routes "/email-auth" and "/email-auth/verify".
    Component {
        id: emailAuthPage
        EmailAuthPage {
            controller: root.authScope.emailController
            navigator: root.authScope.navigator
        }
    }
    Component {
        id: emailOtpPage
        EmailOtpPage {
            controller: root.authScope.emailController
            navigator: root.authScope.navigator
        }
    }
    Component {
        id: routePage
        RoutePlaceholderPage {}
    }
    Component {
        id: finishingPage
        OnboardingFinishingPage {}
    }
    // The finishing page over the setup: it closes itself once it finishes (always with true),
    // and the setup, told by its controller, takes the user on.
    Connections {
        target: root.appState
        function onFinishingPageRequested(controller: OnboardingFinishingController) {
            const page = navigator.push(finishingPage, {controller: controller})
            controller.finished.connect(page, function() {
                if (navigator.currentItem === page)
                    navigator.pop()
            })
        }
    }
    // Pushes the page of a route as the route table resolves it; the root hands the page its
    // collaborators. A page whose collaborators are missing shows as its placeholder.
    function openRoute(route: string) {
        const page = root.appState.route(route)
        if (page.signIn && root.authScope) {
            navigator.push(emailAuthPage)
            return
        }
        if (page.shell && root.shellScope) {
            navigator.push(page.source, {controller: root.shellScope.newShell(page.properties)})
            return
        }
        const controller = page.welcome ? root.appState.newWelcome()
                         : page.onboardingSetup ? root.appState.newSetupScreen() : null
        if (controller)
            navigator.push(page.source, {controller: controller})
        else
            navigator.push(routePage, {routeName: route})
    }
    // Leaves only that route's page on the navigator.
    function clearTo(route: string) {
        navigator.clear()
        root.openRoute(route)
    }
    Connections {
        target: root.authScope ? root.authScope.navigator : null
        function onBackRequested() {
            if (navigator.depth > 1)
                navigator.pop()
        }
        function onCodePageRequested(email: string, otpSessionId: string, resendAvailableAt: date) {
            navigator.push(emailOtpPage, {email: email, otpSessionId: otpSessionId, resendAvailableAt: resendAvailableAt})
        }
        function onClearAllRequested(route: string) {
            root.clearTo(route)
        }
        function onPageRequested(route: string) {
            root.openRoute(route)
        }
    }

    SnackbarOverlay {
        anchors.fill: parent
        z: 1000
        dark: root.dark
    }

    Rectangle {
        objectName: "startupNotice"
        visible: root.appState.startupNotice.length > 0
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, noticeText.implicitWidth + 32)
        height: noticeText.implicitHeight + 20
        radius: 10
        color: QentTheme.tokens.neutral17
        Text {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 80)
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.neutral100
            font.pixelSize: 14
            textFormat: Text.PlainText
            text: root.appState.startupNotice
        }
    }

    Timer {
        // The first frame has been shown once the event loop turns after loading.
        interval: 0
        running: true
        onTriggered: root.appState.firstFrameShown()
    }
}
