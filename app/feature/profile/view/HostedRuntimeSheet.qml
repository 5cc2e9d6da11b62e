pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The self-hosted endpoint's form: address, optional token (hidden as typed) and optional id.
Rectangle {
    id: root
    objectName: "hostedRuntimeSheet"

    property string errorText: ""

    // The fields emptied for a new connection.
    function clear() {
        urlField.text = ""
        tokenField.text = ""
        idField.text = ""
    }

    signal cancelled()
    signal submitted(string wsUrl, string token, string runtimeId)

    implicitHeight: column.implicitHeight + 48
    radius: 18
    color: QentTheme.tokens.neutral10c
    border.width: 1
    border.color: QentTheme.tokens.neutral18b

    component SheetInputField: Column {
        id: field
        property string label: ""
        property string placeholder: ""
        property string hint: ""
        property bool obscured: false
        property alias text: input.text
        property alias input: input
        spacing: 6
        Text {
            text: field.label
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral96
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        TextField {
            id: input
            width: field.width
            placeholderText: field.placeholder
            echoMode: field.obscured ? TextInput.Password : TextInput.Normal
            inputMethodHints: field.obscured ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
                                             : (Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
            color: QentTheme.tokens.neutral96
            placeholderTextColor: QentTheme.tokens.neutral46
            background: Rectangle {
                implicitHeight: 40
                radius: 10
                color: QentTheme.tokens.neutral14f
                border.width: 1
                border.color: input.activeFocus ? QentTheme.tokens.blue71 : QentTheme.tokens.neutral18b
            }
        }
        Text {
            width: field.width
            text: field.hint
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral46
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 14

        Text {
            text: "Connect Self-hosted Runtime"
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral96
            font.pixelSize: 19
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Osvara will route your chat session to the runtime endpoint you provide below. This endpoint must be reachable from Osvara backend and expose the gateway websocket path."
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral65
            font.pixelSize: 13
        }
        SheetInputField {
            id: urlField
            objectName: "runtimeUrlField"
            width: parent.width
            label: "Runtime WebSocket URL"
            placeholder: "wss://runtime.example.com/ws"
            hint: "Required. Must be a public ws:// or wss:// endpoint."
        }
        SheetInputField {
            id: tokenField
            objectName: "bridgeTokenField"
            width: parent.width
            label: "Bridge Token"
            placeholder: "Optional authentication token"
            hint: "Optional. Use only if your hosted gateway requires token auth."
            obscured: true
        }
        SheetInputField {
            id: idField
            objectName: "runtimeIdField"
            width: parent.width
            label: "Runtime ID"
            placeholder: "Optional runtime identifier"
            hint: "Optional. Useful if you run multiple hosted runtimes."
        }
        Text {
            objectName: "hostedRuntimeError"
            visible: root.errorText.length > 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: root.errorText
            textFormat: Text.PlainText
            color: QentTheme.tokens.red68
            font.pixelSize: 13
        }
        Row {
            spacing: 12
            width: parent.width
            Repeater {
                model: [{name: "hostedRuntimeCancel", label: "Cancel", submit: false},
                        {name: "hostedRuntimeConnect", label: "Connect", submit: true}]
                delegate: AppBtn {
                    id: choice
                    required property var modelData
                    objectName: modelData.name
                    width: (column.width - 12) / 2
                    height: 42
                    semanticLabel: modelData.label
                    onClicked: {
                        if (choice.modelData.submit)
                            root.submitted(urlField.text, tokenField.text, idField.text)
                        else
                            root.cancelled()
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: choice.modelData.submit ? QentTheme.tokens.blue71 : QentTheme.tokens.neutral16h
                        Text {
                            anchors.centerIn: parent
                            text: choice.modelData.label
                            textFormat: Text.PlainText
                            color: QentTheme.tokens.neutral100
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
