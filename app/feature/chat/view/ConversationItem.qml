pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared

// One row of the work history: compact (one line, the sidebar) or detailed (icon tile, title,
// preview and age, the history pane), dense or regular. It marks the open conversation, turns a
// spinner while the assistant works in it and highlights the search match in its title. A click
// opens it; a right click or the "…" button asks for its menu at a point of the window.
Item {
    id: root

    property string title
    property string titleBefore
    property string titleMatch
    property string titleAfter
    property string preview
    property string age
    property bool selected: false
    property bool working: false
    property string iconGlyph
    property color iconForeground: QentTheme.tokens.neutral70
    property color iconBackground: QentTheme.tokens.neutral16b
    property bool organizer: false
    property bool dense: false
    property bool showDivider: false
    property bool interactive: true
    readonly property string iconFamily: "lucide"

    signal activated
    signal menuRequested(point scenePosition)

    readonly property real padTop: dense ? 7 : (organizer ? (preview.length > 0 ? 12 : 9) : 10)
    readonly property real outer: (dense || organizer) ? 0 : 1
    readonly property bool outlined: !dense && !organizer && selected
    readonly property string fontFamily: dense ? "InterDesktop" : AppTheme.text("body").family

    implicitHeight: body.implicitHeight + padTop * 2 + outer * 2

    Rectangle {
        id: frame
        objectName: "conversationRowFrame"
        anchors.fill: parent
        anchors.topMargin: root.outer
        anchors.bottomMargin: root.outer
        radius: root.dense ? 8 : (root.organizer ? 0 : 12)
        color: !root.selected ? "transparent" : (root.dense ? QentTheme.tokens.neutral18c : QentTheme.tokens.neutral13)
        gradient: root.selected && !root.dense ? selectedGradient : null
        border.width: root.outlined ? 0.5 : 0
        border.color: AppTheme.withAlpha(QentTheme.tokens.neutral26c, 0.5)
        Gradient {
            id: selectedGradient
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: QentTheme.tokens.neutral13 }
            GradientStop { position: 1; color: QentTheme.tokens.neutral11d }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: QentTheme.tokens.neutral100
            opacity: tap.pressed ? 0.05 : (hover.hovered ? 0.03 : 0)
            // Out of the scene while it draws nothing: the list's frames walk every shown item.
            visible: opacity > 0
        }
        Rectangle {
            visible: root.showDivider && !root.outlined
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 0.6
            color: QentTheme.tokens.neutral19b
        }
    }

    HoverHandler {
        id: hover
        enabled: root.interactive
    }
    TapHandler {
        id: tap
        enabled: root.interactive
        acceptedButtons: Qt.LeftButton
        onTapped: root.activated()
    }
    TapHandler {
        enabled: root.interactive
        acceptedButtons: Qt.RightButton
        onPressedChanged: if (pressed) root.menuRequested(point.scenePosition)
    }

    // A text item without a text observes the viewport, which makes Qt walk every item of the
    // list whenever the list's height or a row's position changes. So the detailed layout's texts
    // exist only in the organizer presentation, and a text that shows nothing holds a space
    // instead, hidden or drawn zero wide (the match's parts so also load the match's font before
    // the first letter is typed).
    readonly property bool hasMatch: titleMatch.length > 0
    // The width of the age beside the title (the detailed layout without a preview), else 0.
    property real ageBesideWidth: 0

    Row {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: root.dense ? 10 : 12
        anchors.rightMargin: root.dense ? 5 : 8
        spacing: 0

        // The tile of the detailed layout.
        Repeater {
            visible: root.organizer
            model: root.organizer ? 1 : 0
            delegate: Rectangle {
                objectName: "conversationIconTile"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: root.preview.length > 0 ? 36 : 32
                height: width
                radius: 11
                color: root.iconBackground
                Text {
                    objectName: "conversationIcon"
                    anchors.centerIn: parent
                    visible: !root.working
                    textFormat: Text.PlainText
                    text: root.iconGlyph
                    font.family: root.iconFamily
                    font.pixelSize: 17
                    color: root.iconForeground
                }
                Repeater {
                    model: root.working ? 1 : 0
                    delegate: ConversationWorkSpinner {
                        anchors.centerIn: parent
                    }
                }
            }
        }
        Item {
            visible: root.organizer
            width: 11
            height: 1
        }
        // The work indicator of the compact layout.
        Item {
            objectName: "work-indicator"
            visible: !root.organizer && root.working
            anchors.verticalCenter: parent.verticalCenter
            width: 16 + 8
            height: 16
            Repeater {
                model: root.working && !root.organizer ? 1 : 0
                delegate: ConversationWorkSpinner {
                    objectName: "workSpinner"
                    width: 16
                    height: 16
                }
            }
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - x - (more.visible ? more.width + (root.organizer ? 4 : 6) : 0)
            spacing: 4
            Row {
                width: texts.width
                spacing: 0
                // The title: all of it in one text while nothing matches, else the text before the
                // match, the match on its tint and the text after it. The title's text never
                // changes under a search; the parts take new texts only while a match shows and
                // keep their last ones, hidden, once it goes, so a letter lays out only the parts
                // of rows that match. The parts run unbounded while they fit (one layout per
                // text); past the room left each is cut short of it.
                Item {
                    id: titleBox
                    readonly property real room: parent.width - (root.ageBesideWidth > 0 ? root.ageBesideWidth + 8 : 0)
                    readonly property bool cut: before.implicitWidth + matchText.implicitWidth > room
                    width: room
                    height: root.hasMatch ? pieces.height : plain.height
                    Text {
                        id: plain
                        objectName: "conversationTitle"
                        visible: !root.hasMatch
                        width: titleBox.room
                        text: root.title.length > 0 ? root.title : " "
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: root.fontFamily
                        font.pixelSize: root.dense ? 13 : 14
                        font.weight: root.dense && !root.selected ? Font.Normal : Font.Medium
                        color: root.selected ? QentTheme.tokens.neutral91c : QentTheme.tokens.neutral65b
                    }
                    Row {
                        id: pieces
                        visible: root.hasMatch
                        Text {
                            id: before
                            objectName: "conversationTitleBefore"
                            readonly property real shownWidth: root.titleBefore.length > 0 ? width : 0
                            visible: root.titleBefore.length > 0
                            width: Math.min(implicitWidth, titleBox.room)
                            text: " "
                            textFormat: Text.PlainText
                            elide: titleBox.cut ? Text.ElideRight : Text.ElideNone
                            maximumLineCount: 1
                            font: plain.font
                            color: plain.color
                            Binding {
                                target: before
                                property: "text"
                                when: root.hasMatch
                                value: root.titleBefore.length > 0 ? root.titleBefore : " "
                                restoreMode: Binding.RestoreNone
                            }
                        }
                        Rectangle {
                            id: match
                            objectName: "conversationTitleMatch"
                            visible: width > 0
                            width: matchText.width
                            height: matchText.implicitHeight
                            radius: 3
                            color: root.selected ? QentTheme.tokens.veil20 : AppTheme.withAlpha(QentTheme.tokens.violet66b, 0.2)
                            Text {
                                id: matchText
                                objectName: "conversationTitleMatchText"
                                width: Math.min(implicitWidth, Math.max(0, titleBox.room - before.shownWidth))
                                text: " "
                                textFormat: Text.PlainText
                                elide: titleBox.cut ? Text.ElideRight : Text.ElideNone
                                maximumLineCount: 1
                                font.family: root.fontFamily
                                font.pixelSize: plain.font.pixelSize
                                font.weight: root.dense ? Font.DemiBold : Font.Bold
                                color: root.selected ? QentTheme.tokens.neutral100 : QentTheme.tokens.neutral97
                                Binding {
                                    target: matchText
                                    property: "text"
                                    when: root.hasMatch
                                    value: root.titleMatch
                                    restoreMode: Binding.RestoreNone
                                }
                            }
                        }
                        Text {
                            id: after
                            objectName: "conversationTitleAfter"
                            visible: width > 0
                            width: Math.max(0, titleBox.room - before.shownWidth - match.width)
                            text: " "
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: plain.font
                            color: plain.color
                            Binding {
                                target: after
                                property: "text"
                                when: root.hasMatch
                                value: root.titleAfter.length > 0 ? root.titleAfter : " "
                                restoreMode: Binding.RestoreNone
                            }
                        }
                    }
                }
                Item {
                    visible: root.ageBesideWidth > 0
                    width: 8
                    height: 1
                }
                Repeater {
                    visible: root.organizer
                    model: root.organizer ? 1 : 0
                    delegate: Text {
                        objectName: "conversationAge"
                        visible: root.preview.length === 0 && root.age.length > 0
                        anchors.verticalCenter: titleBox.verticalCenter
                        textFormat: Text.PlainText
                        text: root.age.length > 0 ? root.age : " "
                        font.family: root.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: QentTheme.tokens.neutral47
                        onVisibleChanged: root.ageBesideWidth = visible ? width : 0
                        onWidthChanged: root.ageBesideWidth = visible ? width : 0
                        Component.onCompleted: root.ageBesideWidth = visible ? width : 0
                    }
                }
            }
            Repeater {
                visible: root.organizer
                model: root.organizer ? 1 : 0
                delegate: Row {
                    visible: root.preview.length > 0
                    width: texts.width
                    Text {
                        objectName: "conversationPreview"
                        width: parent.width - (ageBelow.visible ? ageBelow.width + 8 : 0)
                        text: root.preview.length > 0 ? root.preview : " "
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: root.fontFamily
                        font.pixelSize: 12
                        color: QentTheme.tokens.neutral55
                    }
                    Item {
                        visible: ageBelow.visible
                        width: 8
                        height: 1
                    }
                    Text {
                        id: ageBelow
                        objectName: "conversationAge"
                        visible: root.age.length > 0
                        textFormat: Text.PlainText
                        text: root.age.length > 0 ? root.age : " "
                        font.family: root.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: QentTheme.tokens.neutral47
                    }
                }
            }
        }
        Item {
            visible: more.visible
            width: root.organizer ? 4 : 6
            height: 1
        }
        // A plain item rather than a control: every row makes one, and a control costs several
        // times a row's other parts to make when rows come back under a search.
        Item {
            id: more
            objectName: "conversationMore"
            visible: root.organizer || root.selected
            anchors.verticalCenter: parent.verticalCenter
            width: root.dense ? 26 : 34
            height: width
            Accessible.role: Accessible.Button
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: moreArea.containsMouse ? QentTheme.tokens.veil6b : "transparent"
            }
            Text {
                anchors.fill: parent
                text: "\ue0b6"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: root.iconFamily
                font.pixelSize: root.dense ? 15 : 17
                color: root.selected ? QentTheme.tokens.violet91 : QentTheme.tokens.neutral61c
            }
            MouseArea {
                id: moreArea
                anchors.fill: parent
                enabled: root.interactive
                hoverEnabled: root.interactive && more.visible
                onPressed: root.menuRequested(more.mapToItem(null, more.width, 0))
            }
        }
    }
}
