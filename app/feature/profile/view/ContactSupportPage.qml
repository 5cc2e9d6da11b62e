pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Profile
import Osvara.Profile.Controller

// The official ways to reach support, opened outside the application: the mail program for the
// address, the browser for the pages. Embedded in the profile sheet it is the list alone; as the
// page of "/contact-support" it is framed with the title "Contact Support".
Item {
    id: root
    objectName: "contactSupportPage"

    property bool embedded: true

    ContactSupportLogic {
        id: logic
    }

    // The shell's page frame, whose back chevron closes the page; embedded, the content alone.
    PageShell {
        id: frame
        anchors.fill: parent
        visible: !root.embedded
        title: "Contact Support"
        titleBarName: "profilePageBar"
        leadingName: "profilePageBack"
        titleName: "profilePageTitle"

        Item {
            id: framedArea
            anchors.fill: parent
        }
    }

    Item {
        parent: root.embedded ? root : framedArea
        anchors.fill: parent

        Flickable {
            objectName: "contactList"
            anchors.fill: parent
            contentHeight: list.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: list
                width: parent.width
                topPadding: 12
                spacing: 20

                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Need help with Osvara? Reach us through any official channel below."
                    color: QentTheme.tokens.neutral84
                    font.pixelSize: 15
                }
                ContactGroup {
                    width: parent.width
                    title: "Support"
                    ContactRow {
                        objectName: "contactEmail"
                        width: parent.width
                        icon: "icons/mail.svg"
                        title: "Email support"
                        value: logic.supportEmail
                        onClicked: logic.open(ContactSupportLogic.SupportEmail)
                    }
                    ContactRow {
                        objectName: "contactWebsite"
                        width: parent.width
                        icon: "icons/globe.svg"
                        title: "Website"
                        value: logic.supportPage
                        onClicked: logic.open(ContactSupportLogic.SupportPage)
                    }
                }
                ContactGroup {
                    width: parent.width
                    title: "Social"
                    ContactRow {
                        objectName: "contactX"
                        width: parent.width
                        icon: "icons/at-sign.svg"
                        title: "X"
                        value: logic.x
                        onClicked: logic.open(ContactSupportLogic.X)
                    }
                    ContactRow {
                        objectName: "contactInstagram"
                        width: parent.width
                        icon: "icons/camera.svg"
                        title: "Instagram"
                        value: logic.instagram
                        onClicked: logic.open(ContactSupportLogic.Instagram)
                    }
                }
            }
        }
    }
}
