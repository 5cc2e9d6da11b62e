import QtQuick
import Osvara.Shared

// Shown in place of the step while the setup is submitted: a spinner, the title and what happens.
Item {
    id: view

    property string title
    property string description
    property bool reducedMotion: false

    Column {
        id: column
        width: view.width
        // The free height splits 2 above to 5 below.
        y: Math.max(0, (view.height - implicitHeight) * 2 / 7)

        OnboardingSpinner {
            objectName: "preparation-spinner"
            width: 34
            height: 34
            stroke: 3
            color: QentTheme.tokens.violet63
            reducedMotion: view.reducedMotion
        }
        Item { width: 1; height: 34 }
        Text {
            objectName: "preparation-title"
            width: column.width
            textFormat: Text.PlainText
            text: view.title
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.neutral96e
            font.family: "Inter"
            font.pixelSize: 34
            font.bold: true
            lineHeight: 1.08
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "preparation-description"
            width: column.width
            textFormat: Text.PlainText
            text: view.description
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.neutral67b
            font.family: "Inter"
            font.pixelSize: 18
            lineHeight: 1.35
        }
    }
}
