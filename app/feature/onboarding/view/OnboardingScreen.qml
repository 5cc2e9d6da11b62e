pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared
import Osvara.Onboarding.Controller

// The welcome screen of "/onboarding": the promise beside the welcome scene, Google or e-mail,
// and the terms. Wide (the scene on the left) when given at least 980 by 650, else one column.
Rectangle {
    id: screen
    objectName: "onboardingScreen"

    required property OnboardingScreenControllerBase controller
    readonly property bool wide: OnboardingLayoutRules.isWide(width, height)
    readonly property bool busy: screen.controller.state.busy

    color: QentTheme.colors.background

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: frame
            x: (scroller.width - width) / 2
            y: 28
            width: Math.max(0, Math.min(OnboardingLayoutRules.maxContentWidth(screen.wide), scroller.width - 64))
            height: Math.max(scroller.height - 56, content.implicitHeight)

            Row {
                id: content
                anchors.centerIn: parent
                spacing: screen.wide ? 86 : 0

                Item {
                    objectName: "welcomeArtBox"
                    visible: screen.wide
                    width: visible ? 400 : 0
                    height: visible ? 430 : 0
                    WelcomeGoalScene {
                        objectName: "welcome-goal-scene"
                        anchors.centerIn: parent
                        width: 390
                        height: 248
                        motion: screen.controller.artMotion
                        Accessible.ignored: true
                    }
                }

                Column {
                    id: actions
                    objectName: "welcomeActions"
                    anchors.verticalCenter: parent.verticalCenter
                    width: screen.wide ? 450 : frame.width
                    spacing: 0

                    Row {
                        objectName: "welcomeBrand"
                        spacing: 10
                        Image {
                            objectName: "desktop-osvara-brand-mascot"
                            width: 34
                            height: 34
                            source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                            sourceSize.width: 68
                            sourceSize.height: 68
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            Accessible.role: Accessible.Graphic
                            Accessible.name: "Osvara"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Osvara"
                            color: QentTheme.tokens.neutral96c
                            font.family: "Inter"
                            font.pixelSize: 18
                            font.weight: Font.DemiBold
                            font.letterSpacing: -0.3
                        }
                    }
                    Item {
                        objectName: "welcomeBrandGap"
                        width: 1
                        height: OnboardingLayoutRules.brandGap(screen.wide)
                    }
                    Text {
                        objectName: "welcomeTitle"
                        width: actions.width
                        wrapMode: Text.WordWrap
                        text: "Your AI tools. Zero subscriptions."
                        color: QentTheme.tokens.neutral96c
                        font: AppTheme.typography("authTitle", true).font
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: AppTheme.typography("authTitle", true).height
                    }
                    Item { width: 1; height: 9 }
                    Text {
                        objectName: "welcomeSubtitle"
                        width: actions.width
                        wrapMode: Text.WordWrap
                        text: "Sign in to find the tools you need, all in one place."
                        color: QentTheme.tokens.neutral68b
                        font.family: "Inter"
                        font.pointSize: 10.875 // 14.5 px at 96 dpi
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: 1.45
                    }
                    Item { width: 1; height: 28 }
                    OnboardingProviderButton {
                        objectName: "continue-with-google"
                        width: actions.width
                        text: "Continue with Google"
                        iconSource: AppTheme.iconPath("google", true)
                        backgroundColor: QentTheme.tokens.neutral96c
                        foregroundColor: QentTheme.tokens.neutral10e
                        borderColor: QentTheme.tokens.neutral96c
                        enabled: !screen.busy
                        loading: screen.controller.state.googleLoading
                        reducedMotion: screen.controller.reducedMotion
                        onClicked: screen.controller.continueWithGoogle()
                    }
                    Item {
                        objectName: "auth-or-divider"
                        width: actions.width
                        height: orText.implicitHeight + 40
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: orText.left
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            height: 1
                            color: QentTheme.tokens.neutral20e
                        }
                        Text {
                            id: orText
                            anchors.centerIn: parent
                            text: "OR"
                            color: QentTheme.tokens.neutral49
                            font.family: "Inter"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.4
                        }
                        Rectangle {
                            anchors.left: orText.right
                            anchors.leftMargin: 14
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: 1
                            color: QentTheme.tokens.neutral20e
                        }
                    }
                    OnboardingProviderButton {
                        objectName: "continue-with-email"
                        width: actions.width
                        text: "Continue with email"
                        // The outlined mail glyph of the Lucide font.
                        iconGlyph: "\ue10f"
                        iconColor: QentTheme.tokens.neutral95h
                        iconSize: 21
                        backgroundColor: QentTheme.tokens.neutral19e
                        foregroundColor: QentTheme.tokens.neutral96c
                        borderColor: QentTheme.tokens.violet38
                        enabled: !screen.busy
                        reducedMotion: screen.controller.reducedMotion
                        onClicked: screen.controller.continueWithEmail()
                    }
                    Item { width: 1; height: 19 }
                    Text {
                        objectName: "welcomeTerms"
                        width: actions.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        textFormat: Text.StyledText
                        linkColor: QentTheme.tokens.violet84
                        text: "By continuing, you agree to the <a href=\"terms\">Terms and conditions</a>"
                        color: QentTheme.tokens.neutral58b
                        font.family: "Inter"
                        font.pointSize: 9.375 // 12.5 px at 96 dpi
                        onLinkActivated: screen.controller.openTerms()
                        HoverHandler {
                            cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: screen.controller.start()
    Component.onDestruction: screen.controller.dispose()
}
