import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The root navigator: a stack of pages driven from C++ (QentNavigationService).
StackView {
    id: navigator
    objectName: "navigator"

    // Pushes a page view with its properties; with clearAll every page beneath is removed.
    function pushRoute(source, properties, clearAll, routeName) {
        const item = clearAll ? navigator.replace(null, source, properties) : navigator.push(source, properties);
        if (item)
            item.objectName = item.objectName.length > 0 ? item.objectName : "route:" + routeName;
        return item;
    }

    function popRoute() {
        if (navigator.depth > 1)
            navigator.pop();
    }
}
