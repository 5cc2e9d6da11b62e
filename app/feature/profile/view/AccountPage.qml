pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Profile
import Osvara.Profile.Controller

// Who is signed in (avatar, name, e-mail) and the two account actions. Embedded in the profile
// sheet it is the column alone; as the page of "/account" it is framed with the title "Account".
Item {
    id: root
    objectName: "accountPage"

    required property GetProfileController controller
    // The user and the two actions.
    property accountRouteArgs args
    property bool embedded: true
    property bool loggingOut: false

    readonly property profileUser user: args.user
    readonly property bool deleting: controller.state.isDeletingAccount

    // The shell's page frame, whose back chevron closes the page; embedded, the content alone.
    PageShell {
        id: frame
        anchors.fill: parent
        visible: !root.embedded
        title: "Account"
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

        Column {
            id: column
            width: parent.width
            topPadding: root.embedded ? 4 : 18

            Avatar {
                anchors.horizontalCenter: parent.horizontalCenter
                size: root.embedded ? 64 : 96
                pictureUrl: root.user.pictureUrl
                name: root.user.displayName
            }
            Item { width: 1; height: root.embedded ? 8 : 12 }
            Text {
                objectName: "accountPictureCaption"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tap to change profile picture"
                color: QentTheme.tokens.neutral65
                font.pixelSize: 13
            }
            Item { width: 1; height: root.embedded ? 16 : 18 }

            Rectangle {
                objectName: "accountCard"
                width: parent.width
                height: cardRows.implicitHeight
                radius: root.embedded ? 12 : 16
                color: QentTheme.tokens.neutral11f

                Column {
                    id: cardRows
                    width: parent.width

                    Item {
                        width: parent.width
                        height: 52
                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Name"
                            color: QentTheme.tokens.neutral96
                            font.pixelSize: 16
                        }
                        Text {
                            objectName: "accountName"
                            anchors.right: nameChevron.left
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width * 0.6)
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            text: root.user.displayName
                            color: QentTheme.tokens.neutral65
                            font.pixelSize: 16
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Image {
                            id: nameChevron
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            sourceSize.width: 36
                            sourceSize.height: 36
                            source: "icons/chevron-right.svg"
                        }
                    }
                    Rectangle { x: 16; width: parent.width - 16; height: 1; color: QentTheme.tokens.neutral16i }
                    Item {
                        width: parent.width
                        height: 52
                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Email"
                            color: QentTheme.tokens.neutral96
                            font.pixelSize: 16
                        }
                        Text {
                            objectName: "accountEmail"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width * 0.65)
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            text: root.user.emailText
                            color: QentTheme.tokens.neutral65
                            font.pixelSize: 16
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Rectangle { x: 16; width: parent.width - 16; height: 1; color: QentTheme.tokens.neutral16i }
                    AppBtn {
                        objectName: "deleteAccountButton"
                        width: parent.width
                        height: 52
                        semanticLabel: "delete account"
                        onClicked: {
                            if (!root.deleting)
                                root.args.runDeleteAccount()
                        }
                        Item {
                            anchors.fill: parent
                            Text {
                                objectName: "deleteAccountText"
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !root.deleting
                                text: "Delete Account"
                                color: QentTheme.tokens.red68
                                font.pixelSize: 16
                            }
                            OsvaraLoadingIndicator {
                                objectName: "deleteAccountSpinner"
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                visible: root.deleting
                                size: 16
                            }
                        }
                    }
                }
            }
        }

        AppBtn {
            objectName: "logOutButton"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            height: 52
            semanticLabel: "log out"
            onClicked: {
                if (!root.loggingOut)
                    root.args.runLogOut()
            }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: QentTheme.tokens.neutral11f
                Text {
                    objectName: "logOutText"
                    anchors.centerIn: parent
                    visible: !root.loggingOut
                    text: "Log out"
                    color: QentTheme.tokens.red68
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                BusyIndicator {
                    objectName: "logOutSpinner"
                    anchors.centerIn: parent
                    visible: root.loggingOut
                    running: root.loggingOut
                    width: 24
                    height: 24
                }
            }
        }
    }
}
