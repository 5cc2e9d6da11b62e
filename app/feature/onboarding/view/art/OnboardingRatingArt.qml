import QtQuick

// Stand-in of the laurel rating illustration, 280 by 135: nothing drawn.
Item {
    implicitWidth: 280
    implicitHeight: 135
}
