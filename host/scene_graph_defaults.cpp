/*
 * Fills in the atlas size variables left empty, which must happen before the scene graph reads
 * them.
 */
#include "host/scene_graph_defaults.h"

#include <QByteArray>
#include <QtGlobal>

namespace osvara::host {

void SceneGraphDefaults::apply()
{
    for (const char *name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, QByteArray(atlasSide));
    }
}

} // namespace osvara::host
