#pragma once
// ChatAttachmentPayloadDto: one stored attachment as the backend describes it. Every field is
// optional; message contents carry lists of them and every upload ends in one.
#include "core/json/json_value.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatAttachmentPayloadDto {
    std::optional<QString> attachmentId{};
    std::optional<QString> kind{};
    std::optional<QString> url{};
    std::optional<QString> path{};
    std::optional<QString> mimeType{};
    std::optional<QString> fileName{};
    std::optional<qint64> size{};
    std::optional<QString> sha256{};
    std::optional<QString> role{};
    std::optional<QString> caption{};
    std::optional<QString> collectionId{};
    std::optional<QString> collectionName{};
    std::optional<qint64> collectionSize{};
    std::optional<qint64> position{};
    std::optional<QString> presentationRole{};
    std::optional<qint64> durationMs{};
    std::optional<qint64> width{};
    std::optional<qint64> height{};
    std::optional<bool> hasAudio{};
    std::optional<QString> posterAttachmentId{};
    std::optional<QString> playbackAttachmentId{};
    std::optional<QList<double>> waveformPeaks{};
    std::optional<QString> processingStatus{};
    std::optional<QString> processingFailureCode{};
    std::optional<QString> container{};
    std::optional<QString> videoCodec{};
    std::optional<QString> audioCodec{};
    std::optional<QString> originalAttachmentId{};

    static constexpr int maxWaveformPeaks = 256;

    // Lenient: texts trimmed (blank is none), integers from integers or integer texts, hasAudio
    // only from a boolean, waveform peaks: the first 256 numbers, clamped to 0..1. Never fails.
    static ChatAttachmentPayloadDto fromJson(const core::JsonObject &json);
    // Fields in declaration order; texts only when not blank, others only when present.
    core::JsonObject toJson() const;

    bool operator==(const ChatAttachmentPayloadDto &) const = default;
};

} // namespace osvara::chat
