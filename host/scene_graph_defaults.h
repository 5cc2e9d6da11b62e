#pragma once
// The scene graph's settings the program chooses before its window is made, each one left as the
// user set it in the environment.

namespace osvara::host {

struct SceneGraphDefaults {
    // The texture small images are packed into. Qt sizes it from the window (2048 by 1024 pixels,
    // 8 MB, for a window of 1280 by 820); at 512 by 512 images under 256 pixels a side still go in
    // it and larger ones get a texture of their own, as every image over Qt's limit does.
    static constexpr const char *atlasSide = "512";

    // Sets QSG_ATLAS_WIDTH and QSG_ATLAS_HEIGHT to atlasSide where the environment leaves them empty.
    static void apply();
};

} // namespace osvara::host
