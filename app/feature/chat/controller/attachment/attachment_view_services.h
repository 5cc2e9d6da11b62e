#pragma once
// AttachmentViewServices: what the attachment views reach of the application: private-address
// resolution, the rule for local files, playback ownership, players, timers, and the one debug
// line of a playback failure. Boot builds the application's; tests build their own.
#include "core/async/future.h"
#include "core/async/scheduler.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

class AttachmentPreviewCoordinator;
class MediaPlaybackCoordinator;
class MediaPlayerPort;

struct AttachmentViewServices {
    // The short-lived address of a private locator (the text itself for others); none when no
    // access could be had.
    std::function<core::Future<std::optional<QString>>(const QString &locator, bool forceRefresh)> resolve;
    std::function<std::optional<QString>(const QString &locator)> cachedUrl;
    std::function<void(const QString &locator)> invalidate;
    // Only files the user attached in this session may be drawn or played from disk.
    std::function<bool(const QString &path)> isAllowedLocalFile;
    MediaPlaybackCoordinator *playback = nullptr;
    std::function<std::unique_ptr<MediaPlayerPort>()> makePlayer;
    core::Scheduler *scheduler = nullptr;
    std::function<void(const QString &line)> logFailure;
    // Opening, saving and sharing; each completes when the shared coordinator is done with it.
    std::function<core::Future<core::Done>(QObject *context, const QString &locator,
                                           const std::optional<QString> &fileName,
                                           const std::optional<QString> &mimeType)>
        preview;
    std::function<core::Future<core::Done>(const QString &locator, const std::optional<QString> &fileName)>
        save;
    std::function<core::Future<core::Done>(QObject *context, const QStringList &locators)> saveMany;
    std::function<core::Future<core::Done>(QObject *context, const QStringList &locators)> shareMany;

    // The application's: the coordinators' resolver of private attachments, their local-file rule,
    // opening, saving and sharing, the shared playback and the platform's players.
    static AttachmentViewServices forApplication(AttachmentPreviewCoordinator &previews,
                                                 MediaPlaybackCoordinator &playback,
                                                 core::Scheduler &scheduler);
    // No services: a view without any draws and plays web addresses only, and opens nothing.
    static const AttachmentViewServices &none();
};

// How an address opens: "http(s)" as a network address, "file:" as its path, anything else
// (including a text that does not parse) as a path.
struct MediaSource {
    QString path;    // set for local files
    QString address; // set for network addresses
    bool isLocal() const { return address.isEmpty(); }
};
MediaSource mediaSourceOf(const QString &address);

} // namespace osvara::chat
