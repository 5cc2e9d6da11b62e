import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The setup's desktop frame: a centred column at most 560 wide with the progress header, the
// content filling the height and the footer 42 above the bottom edge.
Item {
    id: frame

    // The 0-based step, the number of steps and whether a back action is given.
    property int step: 0
    property int total: 12
    property bool canGoBack: false
    property string counterText
    property real progress: 0
    property string progressAccessibleName
    // The step's view, filling the height between the header and the footer.
    property alias content: contentSlot.data
    // Under the content; its items take the column's width.
    property alias footer: footerSlot.data

    signal backRequested


    Column {
        id: column
        objectName: "desktop-onboarding-column"
        width: Math.min(560, frame.width - 56)
        x: (frame.width - width) / 2
        y: 18
        height: frame.height - 18 - 22

        Item {
            id: header
            objectName: "desktop-onboarding-progress"
            width: column.width
            height: 46 + 8 + 3 + 12

            Item {
                id: backSlot
                width: 44
                height: 46

                ToolButton {
                    id: back
                    objectName: "onboarding-back"
                    visible: frame.canGoBack
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    text: "\ue048"
                    font.family: "lucide"
                    font.pixelSize: 19
                    palette.buttonText: QentTheme.tokens.neutral96c
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: "Previous setup step"
                    Accessible.name: "Previous setup step"
                    onClicked: frame.backRequested()
                    background: Rectangle {
                        radius: 18
                        color: QentTheme.tokens.neutral100
                        opacity: back.down ? 0.12 : back.hovered ? 0.06 : 0
                    }
                }
            }

            Text {
                objectName: "onboarding-heading"
                anchors.left: backSlot.right
                anchors.right: counter.left
                anchors.rightMargin: 8
                height: 46
                verticalAlignment: Text.AlignVCenter
                text: "Make Osvara yours"
                elide: Text.ElideRight
                color: QentTheme.tokens.neutral96c
                font.family: "Inter"
                font.pixelSize: 13
                font.weight: Font.Medium
            }

            Text {
                id: counter
                objectName: "onboarding-counter"
                anchors.right: parent.right
                height: 46
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: frame.counterText
                color: QentTheme.tokens.violet84
                font.family: "Inter"
                font.pixelSize: 12
                font.weight: Font.Medium
            }

            Rectangle {
                objectName: "onboarding-progress-bar"
                y: 46 + 8
                width: parent.width
                height: 3
                radius: 3
                color: QentTheme.tokens.neutral22d
                Accessible.role: Accessible.ProgressBar
                Accessible.name: frame.progressAccessibleName

                Rectangle {
                    objectName: "onboarding-progress-fill"
                    width: parent.width * Math.max(0, Math.min(1, frame.progress))
                    height: 3
                    radius: 3
                    color: QentTheme.tokens.neutral95g
                }
            }
        }

        Item {
            id: contentSlot
            objectName: "desktop-onboarding-content"
            width: column.width
            height: column.height - header.height - footerSlot.height - 42
        }

        Item {
            id: footerSlot
            objectName: "desktop-onboarding-footer"
            width: column.width
            height: childrenRect.height
        }
    }
}
