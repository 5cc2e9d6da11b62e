pragma Singleton
import QtQuick

// How every scrollable of the application moves: bouncing at the ends, normal deceleration.
QtObject {
    readonly property int boundsBehavior: Flickable.DragAndOvershootBounds
    readonly property int boundsMovement: Flickable.FollowBoundsBehavior
    readonly property real flickDeceleration: 1500
}
