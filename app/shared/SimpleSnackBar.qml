pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared

// One toast: slides in from above the top edge, can be swiped up once fully shown, and runs its
// tap action when its body is tapped. Timing and status come from the controller.
Item {
    id: root
    objectName: "simpleSnackBar"

    required property SnackbarController controller
    readonly property simpleSnackBarView view: controller.view
    readonly property real boxWidth: view.maxWidth > 0
        ? Math.min(view.maxWidth, width - view.margin.left - view.margin.right)
        : width - view.margin.left - view.margin.right
    // The slide runs from alignment y -2 (above the top edge) to -1 (at the top).
    readonly property real hiddenY: -(height - slot.height) / 2 - slot.height
    property real progress: controller.shown ? 1 : 0

    Behavior on progress {
        NumberAnimation {
            duration: root.view.animationDuration
            easing.type: root.controller.closing ? root.view.reverseAnimationCurve : root.view.forwardAnimationCurve
        }
    }

    Item {
        id: slot
        objectName: "snackbarSlot"
        x: 0
        y: root.hiddenY + (0 - root.hiddenY) * root.progress + drag.offset
        width: root.width
        height: box.height + root.view.margin.top + root.view.margin.bottom

        Item {
            id: drag
            property real offset: 0
            Behavior on offset {
                enabled: !dragHandler.active
                NumberAnimation { duration: 200 }
            }
        }

        Rectangle {
            id: backdrop
            objectName: "snackbarBackdrop"
            // A frosted layer behind the box, from the second frame on.
            visible: root.view.backdropBlur > 0 && box.measured
            anchors.fill: box
            radius: root.view.borderRadius
            color: Qt.rgba(root.view.backgroundColor.r, root.view.backgroundColor.g, root.view.backgroundColor.b, 0.35)
        }

        Repeater {
            // A soft shadow from stacked translucent layers.
            model: root.view.hasShadow ? 4 : 0
            Rectangle {
                required property int index
                readonly property real spreadOut: (index + 1) * root.view.shadow.blur / 8
                x: box.x - spreadOut
                y: box.y + root.view.shadow.offsetY - spreadOut
                width: box.width + 2 * spreadOut
                height: box.height + 2 * spreadOut
                radius: root.view.borderRadius + spreadOut
                color: Qt.rgba(root.view.shadow.color.r, root.view.shadow.color.g, root.view.shadow.color.b,
                               root.view.shadow.color.a / 5)
            }
        }

        Rectangle {
            id: box
            objectName: "snackbarBox"
            property bool measured: false
            x: root.view.margin.left + (root.width - root.view.margin.left - root.view.margin.right - width) / 2
            y: root.view.margin.top
            width: root.boxWidth
            height: row.height
            radius: root.view.borderRadius
            color: root.view.backgroundColor
            border.color: root.view.borderColor
            border.width: root.view.borderWidth
            Component.onCompleted: Qt.callLater(() => box.measured = true)

            TapHandler {
                objectName: "snackbarTap"
                onTapped: root.controller.tap()
            }

            DragHandler {
                id: dragHandler
                target: null
                xAxis.enabled: false
                onTranslationChanged: drag.offset = Math.min(0, translation.y)
                onActiveChanged: {
                    if (active)
                        return;
                    const accepted = -drag.offset > box.height * 0.4 && root.controller.acceptSwipe();
                    drag.offset = accepted ? -(box.y + box.height + 40) : 0;
                }
            }

            Item {
                id: row
                width: parent.width
                height: Math.max(textColumn.height, iconSlot.height, buttonSlot.height)

                Item {
                    id: iconSlot
                    objectName: "osvara-notification-icon-rail"
                    visible: root.view.hasIcon
                    width: root.view.hasIcon ? root.view.iconSlotWidthResolved : 0
                    height: visible ? root.view.iconView.size : 0
                    y: (row.height - height) / 2
                    Rectangle {
                        id: iconClip
                        x: 12
                        width: root.view.iconView.size
                        height: root.view.iconView.size
                        radius: root.view.iconView.radius
                        clip: true
                        color: "transparent"
                        Image {
                            objectName: "osvara-notification-icon"
                            anchors.fill: parent
                            source: root.view.hasIcon ? root.view.iconView.source : ""
                            sourceSize.width: width * 2
                            sourceSize.height: height * 2
                            fillMode: Image.PreserveAspectCrop
                            smooth: true
                        }
                    }
                }

                Column {
                    id: textColumn
                    x: iconSlot.width
                    y: (row.height - height) / 2
                    width: row.width - iconSlot.width - buttonSlot.width

                    Item {
                        width: textColumn.width
                        height: titleRow.height + root.view.padding.top
                        Item {
                            id: titleRow
                            x: root.view.textLeftPadding
                            y: root.view.padding.top
                            width: parent.width - root.view.textLeftPadding - root.view.textRightPadding
                            height: titleText.height
                            SnackbarLabel {
                                id: titleText
                                objectName: root.view.titleText.objectName.length > 0
                                    ? root.view.titleText.objectName : "snackbarTitle"
                                spec: root.view.titleText
                                width: parent.width - (trailing.visible ? trailing.width + 8 : 0)
                            }
                            Text {
                                id: trailing
                                visible: root.view.titleText.trailingText.length > 0
                                anchors.right: parent.right
                                anchors.verticalCenter: titleText.verticalCenter
                                textFormat: Text.PlainText
                                text: root.view.titleText.trailingText
                                color: root.view.titleText.trailingColor
                                font.family: "Inter"
                                font.pixelSize: 12
                            }
                        }
                    }
                    Item {
                        width: textColumn.width
                        height: messageText.height + root.view.messageTopMargin + root.view.padding.bottom
                        SnackbarLabel {
                            id: messageText
                            objectName: root.view.messageText.objectName.length > 0
                                ? root.view.messageText.objectName : "snackbarMessage"
                            x: root.view.textLeftPadding
                            y: root.view.messageTopMargin
                            width: parent.width - root.view.textLeftPadding - root.view.textRightPadding
                            spec: root.view.messageText
                        }
                    }
                }

                Item {
                    id: buttonSlot
                    x: row.width - width
                    width: root.view.hasMainButton ? mainButton.implicitWidth + root.view.mainButtonRightPadding : 0
                    height: root.view.hasMainButton ? mainButton.implicitHeight : 0
                    y: (row.height - height) / 2
                    visible: root.view.hasMainButton
                    Text {
                        id: mainButton
                        objectName: "snackbarMainButton"
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 6
                        bottomPadding: 6
                        textFormat: Text.PlainText
                        text: root.view.mainButtonText
                        color: QentTheme.tokens.neutral96
                        font.family: "Inter"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        TapHandler {
                            objectName: "snackbarMainButtonTap"
                            onTapped: root.controller.pressMainButton()
                        }
                    }
                }
            }
        }
    }
}
