import QtQuick
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Integrations

// "External Chat": Telegram and WhatsApp with their switches. The switches are the open page's
// own and start again each time it opens; nothing is sent or stored.
PageShell {
    id: page
    objectName: "integrationPage"

    property bool telegramEnabled: true
    property bool whatsAppEnabled: false

    title: "External Chat"
    useCloseIcon: false
    showLeading: true
    desktopToolbar: false

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        y: 20
        spacing: 12
        IntegrationCard {
            objectName: "integration-telegram"
            Layout.fillWidth: true
            title: "Telegram"
            description: "Send messages, assign tasks, and get responses in Telegram."
            channelEnabled: page.telegramEnabled
            onToggled: page.telegramEnabled = !page.telegramEnabled
            Text {
                anchors.centerIn: parent
                text: "\u27a4"
                rotation: -20
                font.pixelSize: 25
                color: QentTheme.tokens.blue55
            }
        }
        IntegrationCard {
            objectName: "integration-whatsapp"
            Layout.fillWidth: true
            title: "WhatsApp"
            description: "Chat with Osvara directly from WhatsApp and receive updates."
            channelEnabled: page.whatsAppEnabled
            onToggled: page.whatsAppEnabled = !page.whatsAppEnabled
            Image {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Qt.resolvedUrl("assets/images/icons/svgs/icon-whatsapp.svg")
                sourceSize.width: 48
                sourceSize.height: 48
            }
        }
    }
}
