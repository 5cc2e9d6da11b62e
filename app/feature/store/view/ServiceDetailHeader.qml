pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// The agent detail header: the logo, the name and tagline, then the primary button or, while an
// operation runs, the progress ring (a stop mark when it can be cancelled) with the status lines,
// and after the button a status button whose tip tells the status. Every value comes decided.
Item {
    id: root
    objectName: "serviceDetailHeader"

    required property serviceDetailHeaderValue header
    property bool desktop: true
    property bool reducedMotion: false
    signal primaryPressed
    signal cancelPressed

    readonly property string actionKey: (header.isRunning ? "true" : "false") + "-" + header.actionLabel + "-"
                                        + (header.actionBusy ? "true" : "false")
    readonly property color toneColor: header.tone === "error" ? QentTheme.tokens.red68
                                       : header.tone === "warning" ? QentTheme.tokens.orange56
                                       : header.tone === "active" ? QentTheme.tokens.green54 : QentTheme.tokens.violet77c
    property bool tipOpen: false

    implicitWidth: 640
    implicitHeight: Math.max(logo.height, info.implicitHeight)

    onActionKeyChanged: {
        if (root.reducedMotion)
            return
        fade.restart()
    }

    ServiceLogo {
        id: logo
        size: root.desktop ? 72 : 76
        address: root.header.logoUrl
    }

    Column {
        id: info
        anchors.left: logo.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        spacing: 6

        Text {
            objectName: "headerName"
            width: parent.width
            textFormat: Text.PlainText
            text: root.header.name
            color: QentTheme.tokens.neutral95e
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Text {
            objectName: "headerTagline"
            width: parent.width
            textFormat: Text.PlainText
            text: root.header.tagline
            visible: text.length > 0
            color: QentTheme.tokens.neutral69d
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: 10

            Item {
                id: action
                width: root.header.isRunning ? running.width : pill.width
                height: 36
                NumberAnimation {
                    id: fade
                    target: action
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 180
                }

                Row {
                    id: running
                    objectName: "installProgress"
                    visible: root.header.isRunning
                    spacing: 10
                    Item {
                        id: ring
                        objectName: "progressRing"
                        width: 32
                        height: 32
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool determinate: root.header.determinate
                        readonly property real value: root.header.progress
                        Accessible.role: root.header.cancellable ? Accessible.Button : Accessible.ProgressBar
                        Accessible.name: root.header.progressAccessibleName
                        Accessible.description: root.header.progressAccessibleValue
                        Canvas {
                            readonly property bool themeDark: QentTheme.dark
                            onThemeDarkChanged: requestPaint() // drawn with the theme in force
                            id: arc
                            anchors.fill: parent
                            property real value: ring.determinate ? ring.value : 0.25
                            onValueChanged: requestPaint()
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                ctx.lineWidth = 3
                                ctx.lineCap = "round"
                                ctx.strokeStyle = QentTheme.tokens.neutral25c
                                ctx.beginPath()
                                ctx.arc(16, 16, 14, 0, Math.PI * 2)
                                ctx.stroke()
                                ctx.strokeStyle = QentTheme.tokens.neutral95e
                                ctx.beginPath()
                                ctx.arc(16, 16, 14, -Math.PI / 2, -Math.PI / 2 + Math.PI * 2 * Math.max(0.001, value))
                                ctx.stroke()
                            }
                            RotationAnimator on rotation {
                                running: root.header.isRunning && !ring.determinate && !root.reducedMotion
                                from: 0
                                to: 360
                                duration: 900
                                loops: Animation.Infinite
                            }
                        }
                        Rectangle {
                            objectName: "stopMark"
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            radius: 2
                            color: QentTheme.tokens.neutral95e
                            visible: root.header.showsStopMark
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: root.header.cancellable
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.cancelPressed()
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "runningStatus"
                            textFormat: Text.PlainText
                            text: root.header.statusText
                            color: QentTheme.tokens.neutral95e
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, 360)
                        }
                        Text {
                            objectName: "runningDetail"
                            textFormat: Text.PlainText
                            text: root.header.detailText
                            visible: text.length > 0
                            color: QentTheme.tokens.neutral69d
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, 360)
                        }
                    }
                }

                Rectangle {
                    id: pill
                    objectName: "primaryButton"
                    visible: !root.header.isRunning
                    width: Math.max(96, label.implicitWidth + 36)
                    height: 36
                    radius: 18
                    color: root.header.actionEnabled ? QentTheme.tokens.neutral95e : QentTheme.tokens.neutral20
                    Accessible.role: Accessible.Button
                    Accessible.name: root.header.actionLabel
                    Accessible.onPressAction: if (root.header.actionEnabled) root.primaryPressed()
                    readonly property bool enabledAction: root.header.actionEnabled
                    Text {
                        id: label
                        objectName: "primaryLabel"
                        anchors.centerIn: parent
                        visible: !root.header.actionBusy
                        textFormat: Text.PlainText
                        text: root.header.actionLabel
                        color: root.header.actionEnabled ? QentTheme.colors.background : QentTheme.tokens.neutral53
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    OsvaraLoadingIndicator {
                        objectName: "primaryBusy"
                        anchors.centerIn: parent
                        size: 16
                        visible: root.header.actionBusy
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: root.header.actionEnabled
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.primaryPressed()
                    }
                }
            }

            Rectangle {
                id: statusButton
                objectName: "statusButton"
                visible: !root.header.isRunning && root.header.showsStatusButton
                width: 28
                height: 28
                radius: 14
                anchors.verticalCenter: parent.verticalCenter
                color: QentTheme.tokens.neutral14e
                readonly property bool warning: root.header.warningIcon
                readonly property color tone: root.toneColor
                Accessible.role: Accessible.Button
                Accessible.name: root.header.statusAccessibleName
                Canvas {
                    readonly property bool themeDark: QentTheme.dark
                    onThemeDarkChanged: requestPaint() // drawn with the theme in force
                    id: statusIcon
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    property bool warning: statusButton.warning
                    property color tone: statusButton.tone
                    onWarningChanged: requestPaint()
                    onToneChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.fillStyle = tone
                        ctx.beginPath()
                        if (warning) {
                            ctx.moveTo(8, 1); ctx.lineTo(15.5, 15); ctx.lineTo(0.5, 15); ctx.closePath()
                        } else {
                            ctx.arc(8, 8, 7.5, 0, Math.PI * 2)
                        }
                        ctx.fill()
                        ctx.fillStyle = QentTheme.colors.background
                        if (warning) {
                            ctx.fillRect(7.2, 5.5, 1.6, 5)
                            ctx.fillRect(7.2, 11.8, 1.6, 1.6)
                        } else {
                            ctx.fillRect(7.2, 7, 1.6, 5)
                            ctx.fillRect(7.2, 4, 1.6, 1.6)
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.tipOpen = !root.tipOpen
                }
            }
        }
    }

    ProductEducationTipAnchor {
        objectName: "statusTip"
        target: statusButton
        active: root.tipOpen
        title: root.header.statusTitle
        message: root.header.statusMessage
        showMentionGlyph: false
        reducedMotion: root.reducedMotion
        onDismissed: root.tipOpen = false
    }
}
