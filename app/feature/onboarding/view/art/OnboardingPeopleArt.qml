import QtQuick
import Osvara.Shared
import Osvara.Onboarding

// The social-proof step's four portraits in a centred row, full width by 112, the even ones
// raised and the odd ones lowered. Hidden from accessibility.
Item {
    id: art

    implicitWidth: row.width
    implicitHeight: 112
    Accessible.ignored: true

    Row {
        id: row
        anchors.centerIn: parent

        Repeater {
            model: 4

            Item {
                id: slot
                required property int index
                width: 65 + 2 * 4
                height: 82 + 2 * 8

                PortraitPainter {

                    dark: QentTheme.dark
                    objectName: "portrait-" + slot.index
                    x: 4
                    y: slot.index % 2 === 0 ? 0 : 16
                    width: 65
                    height: 82
                    index: slot.index
                }
            }
        }
    }
}
