import QtQuick

// Stand-in of the portraits illustration, full width and 112 high: nothing drawn.
Item {
    implicitHeight: 112
}
