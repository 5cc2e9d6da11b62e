import QtQuick

// The store metrics between two dividers: the rating with its count, then the installs or owners.
Item {
    id: root
    objectName: "agentMetricsRow"

    property string ratingValue
    property string ratingLabel
    property bool ratingStar: false
    property string countValue
    property string countLabel: "INSTALLS"

    implicitHeight: 78

    component Metric: Column {
        id: metric
        property string label
        property string value
        property bool star: false
        spacing: 4
        Text {
            objectName: "metricLabel"
            text: metric.label
            textFormat: Text.PlainText
            color: "#8A909A"
            font.pixelSize: 11
            font.letterSpacing: 0.6
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "metricValue"
            text: metric.value + (metric.star ? " ★" : "")
            textFormat: Text.PlainText
            color: "#F2F3F5"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }

    Rectangle { width: parent.width; height: 1; color: "#2A2E36" }
    Rectangle { width: parent.width; height: 1; color: "#2A2E36"; anchors.bottom: parent.bottom }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 24
        Metric {
            label: root.ratingLabel
            value: root.ratingValue
            star: root.ratingStar
        }
        Rectangle { width: 1; height: 42; color: "#2A2E36" }
        Metric {
            label: root.countLabel
            value: root.countValue
        }
    }
}
