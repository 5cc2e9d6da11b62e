pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Shared

// A lesson's tip beside one control: a bubble in the window's overlay that points at the control
// with an arrow, carries the mascot, a title (after a bold "@" for the agents' lessons), a message
// and "Dismiss tip", fades in and breathes while it shows. The screen decides when it is active;
// the bubble shows from the frame after that, and dismissing it gives the keyboard back to the
// control that had it when the bubble appeared. Its gate hides it under a modal popup or a page
// on top, and for a moment while the window is resized or its scroll area moves.
Item {
    id: anchor
    objectName: "productEducationTipAnchor"

    // The control the bubble points at.
    property Item target: null
    property bool active: false
    property string title
    property string message
    property bool showMentionGlyph: false
    property bool reducedMotion: false
    // A Flickable whose movement hides the bubble until it has stopped; none: nothing scrolls it.
    property QtObject scrollArea: null
    // The clock of the gate's waits (a test's); the real one when null.
    property QtObject scheduler: null
    // False while a dialog or sheet covers the screen: the bubble waits for it to close.
    property bool routeCurrent: gate.uncovered
    signal dismissed

    // The bubble lives in the overlay, outside the screen: it follows the control's own visibility
    // (another destination or a page on top hides the control).
    readonly property bool effectiveActive: active && routeCurrent && gate.shown && target !== null
                                            && target.visible
    // The bubble is up (it shows from the frame after the anchor turns active).
    property bool shown: false
    property real fade: 0
    property real breath: 0
    property Item restoreFocus: null
    readonly property Item area: T.Overlay.overlay

    onEffectiveActiveChanged: anchor.syncLater()
    onTitleChanged: anchor.syncLater()
    onMessageChanged: anchor.syncLater()
    onReducedMotionChanged: anchor.syncLater()
    Component.onCompleted: anchor.syncLater()

    // Shows or hides the bubble after the current frame's work, as the anchor then stands.
    function syncLater() {
        Qt.callLater(anchor.sync)
    }
    function sync() {
        if (anchor.effectiveActive)
            anchor.show()
        else
            anchor.hide()
    }
    function show() {
        if (!anchor.shown) {
            anchor.restoreFocus = anchor.Window.activeFocusItem
            fadeIn.stop()
            anchor.fade = anchor.reducedMotion ? 1 : 0
            anchor.measure()
            anchor.shown = true
            if (!anchor.reducedMotion)
                fadeIn.start()
        }
        if (anchor.reducedMotion) {
            breathing.stop()
            anchor.breath = 0.45
        } else if (!breathing.running) {
            breathing.start()
        }
    }
    function hide() {
        if (anchor.shown) {
            anchor.shown = false
            fadeIn.stop()
        }
        breathing.stop()
        anchor.breath = 0
    }
    // The control's box in the overlay, read again on every frame while the bubble shows.
    function measure() {
        if (anchor.target === null || anchor.area === null)
            return
        placement.anchorRect = anchor.target.mapToItem(anchor.area, 0, 0, anchor.target.width, anchor.target.height)
    }
    function dismiss() {
        anchor.dismissed()
        Qt.callLater(() => {
            const node = anchor.restoreFocus
            if (node !== null && node.visible && node.enabled)
                node.forceActiveFocus()
        })
    }

    ProductEducationTipGate {
        id: gate
        objectName: "product-education-tip-gate"
        active: anchor.active
        target: anchor.target
        scrollArea: anchor.scrollArea
        scheduler: anchor.scheduler
    }
    FontLoader {
        id: iconFont
        source: "qrc:/qt/qml/Osvara/Shared/fonts/lucide.ttf"
    }
    NumberAnimation {
        id: fadeIn
        target: anchor
        property: "fade"
        from: 0
        to: 1
        duration: 140
        easing.type: Easing.OutCubic
    }
    // One breath in and out takes 6 s.
    SequentialAnimation {
        id: breathing
        objectName: "product-education-tip-breathing"
        loops: Animation.Infinite
        NumberAnimation { target: anchor; property: "breath"; from: 0; to: 1; duration: 3000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: anchor; property: "breath"; from: 1; to: 0; duration: 3000; easing.type: Easing.InOutQuad }
    }
    Connections {
        target: anchor.Window.window
        enabled: anchor.shown
        function onAfterAnimating() { anchor.measure() }
    }

    ProductEducationTipPlacement {
        id: placement
        areaWidth: anchor.area ? anchor.area.width : 0
        areaHeight: anchor.area ? anchor.area.height : 0
        bubbleHeight: bubble.implicitHeight
    }

    Item {
        id: bubble
        objectName: "product-education-tip-bubble"
        readonly property bool below: placement.placeBelow
        readonly property real motion: anchor.reducedMotion ? 1 : anchor.fade
        parent: anchor.area
        visible: anchor.shown
        z: 100
        x: placement.bubbleX
        y: placement.bubbleY
        width: placement.bubbleWidth
        implicitHeight: surface.height + 8
        height: Math.min(implicitHeight, placement.maxBubbleHeight)
        opacity: anchor.fade
        transform: [
            Scale {
                origin.x: bubble.width / 2
                origin.y: bubble.below ? 0 : bubble.height
                xScale: 0.98 + 0.02 * bubble.motion
                yScale: 0.98 + 0.02 * bubble.motion
            },
            Translate { y: (bubble.below ? -4 : 4) * (1 - bubble.motion) }
        ]

        // The drop shadow and the breathing violet glow, as soft rings round the surface.
        Repeater {
            model: 5
            Rectangle {
                required property int index
                x: surface.x - index * 4
                y: surface.y + 9 - index * 4 + 2
                width: surface.width + index * 8
                height: surface.height + index * 8
                radius: surface.radius + index * 4
                color: AppTheme.withAlpha(QentTheme.tokens.shade0, 0.4 / 5 * (1 - index / 5))
            }
        }
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real reach: (index + 1) * (14 + 4 * anchor.breath) / 8
                x: surface.x - reach
                y: surface.y - reach
                width: surface.width + 2 * reach
                height: surface.height + 2 * reach
                radius: surface.radius + reach
                color: "transparent"
                border.width: 2
                border.color: AppTheme.withAlpha(QentTheme.tokens.violet70,
                                                   (0.025 + 0.025 * anchor.breath) * 2 * (1 - index / 4))
            }
        }

        Rectangle {
            id: surface
            objectName: "product-education-tip-surface"
            x: 26
            y: bubble.below ? 8 : 0
            width: Math.max(0, bubble.width - 26)
            height: copy.implicitHeight + 13 + 14
            radius: 17
            color: QentTheme.tokens.neutral15
            border.width: 1
            border.color: QentTheme.tokens.neutral25
        }

        ProductEducationTipArrow {
            objectName: "product-education-tip-arrow"
            x: placement.arrowX - 9
            y: bubble.below ? surface.y - 9 + 1 : surface.y + surface.height - 1
            width: 18
            height: 9
            pointsUp: bubble.below
            fillColor: surface.color
            borderColor: surface.border.color
        }

        Item {
            id: mascot
            objectName: "product-education-tip-mascot"
            x: 2
            y: bubble.below ? 21 : 12
            width: 42
            height: 42
            scale: 1 + 0.018 * anchor.breath
            Accessible.ignored: true
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    readonly property real reach: 1 + (index + 1) * (9 + 3 * anchor.breath) / 6
                    anchors.centerIn: parent
                    width: mascot.width + 2 * reach
                    height: width
                    radius: width / 2
                    color: AppTheme.withAlpha(QentTheme.tokens.violet75, (0.10 + 0.06 * anchor.breath) * (1 - index / 3))
                }
            }
            Image {
                anchors.fill: parent
                source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                sourceSize.width: 84
                sourceSize.height: 84
                smooth: true
                mipmap: true
            }
        }

        RowLayout {
            id: copy
            objectName: "product-education-tip-copy"
            x: surface.x + 24
            y: surface.y + 13
            width: Math.max(0, surface.width - 24 - 11)
            spacing: 0
            Accessible.role: Accessible.AlertMessage
            Accessible.name: anchor.title + ". " + anchor.message

            Text {
                visible: anchor.showMentionGlyph
                Layout.alignment: Qt.AlignTop
                Layout.rightMargin: 8
                text: "@"
                color: QentTheme.tokens.violet81
                font.pixelSize: 15
                font.bold: true
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    objectName: "product-education-tip-title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: anchor.title
                    wrapMode: Text.Wrap
                    color: QentTheme.tokens.neutral95
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    lineHeight: 1.25
                    Accessible.ignored: true
                }
                Text {
                    objectName: "product-education-tip-message"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: anchor.message
                    wrapMode: Text.Wrap
                    color: QentTheme.tokens.neutral69
                    font.pixelSize: 13
                    lineHeight: 1.35
                    Accessible.ignored: true
                }
            }
            AbstractButton {
                id: close
                objectName: "product-education-tip-close"
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 2
                Layout.topMargin: -6
                implicitWidth: 32
                implicitHeight: 32
                focusPolicy: Qt.NoFocus
                text: "Dismiss tip"
                Accessible.role: Accessible.Button
                Accessible.name: text
                AppToolTip {
                    visible: close.hovered
                    text: close.text
                }
                contentItem: Text {
                    text: "\ue1b2"
                    font.family: iconFont.name.length > 0 ? iconFont.name : "lucide"
                    font.pixelSize: 17
                    color: QentTheme.tokens.neutral62
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {}
                onClicked: anchor.dismiss()
            }
        }
    }
}
