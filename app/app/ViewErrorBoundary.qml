import QtQuick

// Builds a view from a file or a component; a view that fails to build is replaced by
// AppCrashErrorView, and the rest of the screen stays. The engine's error hook reports the failure.
Item {
    id: boundary

    property url source
    property Component sourceComponent
    property var initialProperties: ({})
    readonly property Item item: loader.item as Item
    readonly property bool failed: loader.status === Loader.Error

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    property bool _completed: false

    function reload() {
        if (!boundary._completed)
            return;
        if (boundary.sourceComponent)
            loader.sourceComponent = boundary.sourceComponent;
        else if (String(boundary.source).length > 0)
            loader.setSource(boundary.source, boundary.initialProperties);
        else
            loader.source = "";
    }

    onSourceChanged: reload()
    onSourceComponentChanged: reload()
    Component.onCompleted: {
        boundary._completed = true;
        reload();
    }

    Loader {
        id: loader
        anchors.fill: parent
        visible: !boundary.failed
    }

    Loader {
        objectName: "viewErrorBoundaryFallback"
        anchors.fill: parent
        active: boundary.failed
        sourceComponent: Component {
            AppCrashErrorView {}
        }
    }
}
