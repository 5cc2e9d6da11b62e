import QtQuick

// A width-limited content column with side margins that follow the available width (32 from
// 1,200, 28 from 800, else 24), aligned to the top centre.
Item {
    id: frame
    objectName: "desktop-content-frame"

    property real maxWidth: 1280
    property real topPadding: 0
    property real bottomPadding: 0
    property bool fillHeight: false
    default property alias content: column.data
    readonly property real sideMargin: width >= 1200 ? 32 : (width >= 800 ? 28 : 24)

    implicitHeight: fillHeight ? 0 : column.childrenRect.height + topPadding + bottomPadding

    Item {
        id: column
        objectName: "desktop-content-column"
        y: frame.topPadding
        width: Math.max(0, Math.min(frame.width - 2 * frame.sideMargin, frame.maxWidth))
        height: frame.fillHeight ? Math.max(0, frame.height - frame.topPadding - frame.bottomPadding)
                                 : childrenRect.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
