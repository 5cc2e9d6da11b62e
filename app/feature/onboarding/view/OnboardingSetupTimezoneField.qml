pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The time-zone search field: an underlined field that reports every edit, a spinner at its end
// while a search runs, the list of suggestions under it, and the inline message.
Column {
    id: zone

    property string text
    property string errorMessage
    property int shakeCounter: 0
    property bool searching: false
    property var suggestions: []
    property bool reducedMotion: false
    // The list is wanted from a focus or an edit until a choice or Escape.
    property bool listWanted: false

    signal edited(string text)
    signal chosen(string zone)

    function choose(name) {
        field.text = name
        field.cursorPosition = field.length
        zone.listWanted = false
        zone.chosen(name)
    }

    function takeFocus() {
        field.forceActiveFocus()
    }

    TextField {
        id: field
        objectName: "timezone-field"
        width: zone.width
        text: zone.text
        placeholderText: "Search time zone"
        placeholderTextColor: QentTheme.tokens.neutral37b
        color: QentTheme.tokens.neutral100
        font.family: "Inter"
        font.pixelSize: 22
        font.weight: Font.Normal
        topPadding: 20
        bottomPadding: 20
        leftPadding: 0
        rightPadding: zone.searching ? 34 : 0
        cursorDelegate: Rectangle {
            width: 1.5
            color: QentTheme.tokens.neutral96e
            visible: field.cursorVisible
        }
        selectionColor: QentTheme.tokens.violet63Alpha30
        onTextEdited: {
            zone.listWanted = true
            zone.edited(field.text)
        }
        onActiveFocusChanged: zone.listWanted = activeFocus
        Keys.onEscapePressed: event => {
            event.accepted = zone.listWanted
            zone.listWanted = false
        }
        Keys.onDownPressed: list.incrementCurrentIndex()
        Keys.onUpPressed: list.decrementCurrentIndex()
        onAccepted: if (suggestionList.visible && list.currentIndex >= 0) zone.choose(zone.suggestions[list.currentIndex])
        transform: OnboardingShake {
            amplitude: zone.errorMessage.length > 0 ? 5 : 0
            counter: zone.shakeCounter
        }
        background: Item {
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: field.activeFocus ? 1.4 : 1.0
                color: field.activeFocus ? QentTheme.tokens.neutral96e : QentTheme.tokens.neutral33
            }
        }

        OnboardingSpinner {
            objectName: "timezone-spinner"
            visible: zone.searching
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            stroke: 1.6
            color: QentTheme.tokens.neutral96e
            reducedMotion: zone.reducedMotion
        }

        Popup {
            id: suggestionList
            objectName: "timezone-suggestions"
            y: field.height + 6
            width: Math.max(280, field.width)
            height: Math.min(320, list.contentHeight + topPadding + bottomPadding)
            padding: 0
            topPadding: 4
            bottomPadding: 4
            focus: false
            closePolicy: Popup.NoAutoClose
            visible: zone.listWanted && field.activeFocus && !zone.searching && zone.suggestions.length > 0
            background: Rectangle {
                color: QentTheme.tokens.neutral10d
                border.width: 1
                border.color: QentTheme.tokens.neutral23c
                radius: 16
            }
            ListView {
                id: list
                anchors.fill: parent
                clip: true
                model: zone.suggestions
                currentIndex: -1
                boundsBehavior: Flickable.StopAtBounds
                delegate: ItemDelegate {
                    id: row
                    required property string modelData
                    required property int index
                    objectName: "timezone-suggestion-" + index
                    width: ListView.view ? ListView.view.width : 0
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 12
                    bottomPadding: 12
                    text: modelData
                    font.family: "Inter"
                    font.pixelSize: 14
                    palette.text: QentTheme.tokens.neutral96e
                    palette.windowText: QentTheme.tokens.neutral96e
                    palette.highlightedText: QentTheme.tokens.neutral96e
                    focusPolicy: Qt.NoFocus
                    highlighted: ListView.isCurrentItem
                    onClicked: zone.choose(row.modelData)
                    background: Rectangle {
                        color: row.hovered || row.highlighted ? QentTheme.tokens.neutral16j : "transparent"
                        radius: 10
                    }
                }
            }
        }
    }

    Item {
        // The message's space goes with it.
        width: zone.width
        height: error.shown ? error.implicitHeight : 0

        Text {
            id: error
            objectName: "timezone-error"
            readonly property bool shown: zone.errorMessage.length > 0
            x: 12
            width: zone.width - 12
            topPadding: 9
            textFormat: Text.PlainText
            text: zone.errorMessage
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.neutral74c
            font.family: "Inter"
            font.pixelSize: 13
            font.weight: Font.Medium
            opacity: shown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                enabled: !zone.reducedMotion
                NumberAnimation { duration: 180 }
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
