#pragma once
// DictationState: the composer's dictation as one immutable value: its phase, the recording clock
// and levels while recording or transcribing, and the error with what may be done about it.
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace osvara::chat {

enum class DictationPhase { idle, requestingPermission, recording, transcribing, error };

struct DictationState {
    DictationPhase phase = DictationPhase::idle;
    std::chrono::milliseconds elapsed{0};
    QList<double> levels; // 0..1, oldest first, at most 32
    std::optional<QString> code;
    std::optional<QString> message;
    bool canRetry = false;
    bool canOpenSettings = false;

    static DictationState idle() { return {}; }
    static DictationState failure(const QString &code, const QString &message, bool canRetry,
                                  bool canOpenSettings = false);

    // The user text of a server's error code.
    static QString messageFor(const QString &code);
    // Codes after which the recording is deleted and no retry is offered.
    static bool isFinalCode(const QString &code);

    bool operator==(const DictationState &) const = default;
};

} // namespace osvara::chat
