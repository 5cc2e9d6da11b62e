import QtQuick

// A sideways shake of the item it transforms: 8 oscillations a second over 360 ms, eased out and
// dying away, played again on each new counter value; amplitude 0 keeps the item still.
Translate {
    id: shake

    property real amplitude: 0
    property int counter: 0
    property real progress: 1

    x: shake.amplitude * (1 - shake.progress) * Math.sin(shake.progress * 2 * Math.PI * 8 * 0.36)

    onCounterChanged: run.restart()

    property NumberAnimation run: NumberAnimation {
        target: shake
        property: "progress"
        from: 0
        to: 1
        duration: 360
        easing.type: Easing.OutCubic
    }
}
