pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Osvara.Shared
import Osvara.Onboarding.Controller

// The full-screen page that waits for the workspace after the setup: a spinner (or the mascot when
// help is needed), what is happening, and "Check again" and "Contact support" when they may help.
Rectangle {
    id: page
    objectName: "onboardingFinishingPage"

    required property OnboardingFinishingController controller
    readonly property bool animate: !controller.reducedMotion

    color: QentTheme.colors.background

    Flickable {
        id: scroll
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 24
        anchors.bottomMargin: 28
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(scroll.width, 420)
            x: (scroll.width - width) / 2
            y: Math.max(0, (scroll.contentHeight - implicitHeight) / 2)

            Item {
                // The spinner and the mascot cross-fade into each other.
                width: parent.width
                height: page.controller.state.needsHelp ? 116 : 42

                Image {
                    objectName: "account-help"
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 116
                    width: 116
                    visible: opacity > 0
                    opacity: page.controller.state.needsHelp ? 1 : 0
                    Behavior on opacity {
                        enabled: page.animate
                        NumberAnimation { duration: 240 }
                    }
                    source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                    sourceSize.width: 232
                    sourceSize.height: 232
                    fillMode: Image.PreserveAspectFit
                    Accessible.name: "Osvara"
                }

                Item {
                    id: working
                    objectName: "working"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 42
                    height: 42
                    visible: opacity > 0
                    opacity: page.controller.state.needsHelp ? 0 : 1
                    Behavior on opacity {
                        enabled: page.animate
                        NumberAnimation { duration: 240 }
                    }
                    Shape {
                        anchors.fill: parent
                        RotationAnimator on rotation {
                            from: 0
                            to: 360
                            duration: 1000
                            loops: Animation.Infinite
                            running: page.animate && working.visible
                        }
                        ShapePath {
                            strokeColor: QentTheme.tokens.violet63
                            strokeWidth: 3.5
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            PathAngleArc {
                                centerX: 21
                                centerY: 21
                                radiusX: 21 - 1.75
                                radiusY: 21 - 1.75
                                startAngle: -90
                                sweepAngle: 270
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 24 }

            CrossFadeText {
                objectName: "finishing-title"
                width: parent.width
                animate: page.animate
                text: page.controller.state.title
                color: QentTheme.tokens.neutral96e
                pixelSize: 29
                bold: true
                letterSpacing: -0.6
                lineHeight: 1.12
            }

            Item { width: 1; height: 12 }

            CrossFadeText {
                objectName: "finishing-description"
                width: parent.width
                animate: page.animate
                text: page.controller.state.description
                color: QentTheme.tokens.neutral67b
                pixelSize: 15.5
                lineHeight: 1.45
            }

            Column {
                objectName: "finishing-actions"
                width: parent.width
                visible: page.controller.state.showsActions
                topPadding: 24
                spacing: 8

                Button {
                    id: checkAgain
                    objectName: "check-again"
                    width: parent.width
                    height: 56
                    enabled: !page.controller.state.retrying
                    text: "Check again"
                    onClicked: page.controller.retry()
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: checkAgain.text
                        color: QentTheme.tokens.neutral100
                        opacity: checkAgain.enabled ? 1 : 0.6
                        font.pixelSize: 16
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 18
                        color: QentTheme.tokens.violet63
                        opacity: checkAgain.enabled ? 1 : 0.6
                    }
                }

                Button {
                    id: support
                    objectName: "contact-support"
                    anchors.horizontalCenter: parent.horizontalCenter
                    flat: true
                    text: "Contact support"
                    onClicked: page.controller.contactSupport()
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: support.text
                        color: QentTheme.tokens.neutral96e
                        font.pixelSize: 14
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {}
                }
            }
        }
    }

    Component.onCompleted: page.controller.start()
    Component.onDestruction: page.controller.dispose()
}
