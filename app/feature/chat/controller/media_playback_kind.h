#pragma once
// MediaPlaybackKind: what kind of attachment wants to play.
#include <QString>

namespace osvara::chat {

enum class MediaPlaybackKind { audio, video };

// "MediaPlaybackKind." and the value's name.
QString toString(MediaPlaybackKind kind);

} // namespace osvara::chat
