import QtQuick
import Osvara.Shared

// Shown in place of a view that failed to build.
QentSkeleton {
    id: view
    objectName: "appCrashErrorView"
    backgroundColor: QentTheme.tokens.neutral100
    resizeToAvoidBottomInset: false

    Column {
        width: parent.width

        Item {
            width: 1
            height: 20
        }
        Text {
            objectName: "appCrashErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: "We are fixing this issue"
            color: QentTheme.tokens.neutral0
            font.family: AppTheme.text("bodySmall").family
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Item {
            width: 1
            height: 20
        }
    }
}
