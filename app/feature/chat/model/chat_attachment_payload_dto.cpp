/*
 * Converts an attachment record from JSON and back, using tables that tie a key to a member of the
 * record. Reading walks the text and integer tables and treats the audio flag and the waveform
 * peaks separately. Writing walks the key order list and looks each key up in the same tables, so
 * the grouping of the tables does not affect the output order. A new text or integer field needs
 * an entry in its table and in the key order list; without the second it would be read but not
 * written.
 */
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include "core/json/json_read.h"

#include <algorithm>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// One table drives the reader and the writer so that their key order cannot drift apart.
using Dto = ChatAttachmentPayloadDto;
// The pointer to member lets one loop fill or read any text field of whichever record it is
// applied to.
struct TextField {
    const char16_t *key;
    std::optional<QString> Dto::*member;
};
struct IntField {
    const char16_t *key;
    std::optional<qint64> Dto::*member;
};

const TextField textFields[] = {
    {u"attachmentId", &Dto::attachmentId},
    {u"kind", &Dto::kind},
    {u"url", &Dto::url},
    {u"path", &Dto::path},
    {u"mimeType", &Dto::mimeType},
    {u"fileName", &Dto::fileName},
    {u"sha256", &Dto::sha256},
    {u"role", &Dto::role},
    {u"caption", &Dto::caption},
    {u"collectionId", &Dto::collectionId},
    {u"collectionName", &Dto::collectionName},
    {u"presentationRole", &Dto::presentationRole},
    {u"posterAttachmentId", &Dto::posterAttachmentId},
    {u"playbackAttachmentId", &Dto::playbackAttachmentId},
    {u"processingStatus", &Dto::processingStatus},
    {u"processingFailureCode", &Dto::processingFailureCode},
    {u"container", &Dto::container},
    {u"videoCodec", &Dto::videoCodec},
    {u"audioCodec", &Dto::audioCodec},
    {u"originalAttachmentId", &Dto::originalAttachmentId},
};
const IntField intFields[] = {
    {u"size", &Dto::size},         {u"collectionSize", &Dto::collectionSize},
    {u"position", &Dto::position}, {u"durationMs", &Dto::durationMs},
    {u"width", &Dto::width},       {u"height", &Dto::height},
};

// Keys in the record's own order, for the writer.
const char16_t *const keyOrder[] = {
    u"attachmentId",
    u"kind",
    u"url",
    u"path",
    u"mimeType",
    u"fileName",
    u"size",
    u"sha256",
    u"role",
    u"caption",
    u"collectionId",
    u"collectionName",
    u"collectionSize",
    u"position",
    u"presentationRole",
    u"durationMs",
    u"width",
    u"height",
    u"hasAudio",
    u"posterAttachmentId",
    u"playbackAttachmentId",
    u"waveformPeaks",
    u"processingStatus",
    u"processingFailureCode",
    u"container",
    u"videoCodec",
    u"audioCodec",
    u"originalAttachmentId",
};

QString key(const char16_t *k)
{
    return QString::fromUtf16(k);
}

} // namespace

ChatAttachmentPayloadDto ChatAttachmentPayloadDto::fromJson(const core::JsonObject &json)
{
    Dto dto;
    for (const TextField &f : textFields)
        dto.*f.member = core::json::optionalText(json.value(key(f.key)));
    for (const IntField &f : intFields) {
        const core::JsonValue v = json.value(key(f.key));
        if (!core::json::isAbsent(v))
            dto.*f.member = core::json::optionalInteger(v);
    }
    const core::JsonValue hasAudio = json.value(u"hasAudio"_s);
    // A text "true" or a number 1 leaves the field empty.
    if (hasAudio.isBool())
        dto.hasAudio = hasAudio.toBool();
    const core::JsonValue peaks = json.value(u"waveformPeaks"_s);
    // An empty array still gives a present, empty list, which is written back as an empty array;
    // any other type leaves the field unset.
    if (peaks.isArray()) {
        QList<double> list;
        for (const core::JsonValue e : peaks.toArray()) {
            // The limit counts accepted numbers, so skipped elements do not use it up: [0.5, "x",
            // 2] gives [0.5, 1].
            if (list.size() >= maxWaveformPeaks)
                break;
            if (!e.isInteger() && !e.isDouble())
                continue;
            const double d = e.toDouble();
            // A number that is not finite becomes 0 instead of being dropped, so the peaks after
            // it keep their place.
            list.append(std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.0);
        }
        dto.waveformPeaks = list;
    }
    return dto;
}

core::JsonObject ChatAttachmentPayloadDto::toJson() const
{
    core::JsonObject out;
    for (const char16_t *k : keyOrder) {
        const QString name = key(k);
        bool handled = false;
        for (const TextField &f : textFields) {
            // The views compare the characters; comparing the pointers would depend on whether
            // equal literals share storage.
            if (std::u16string_view(f.key) == std::u16string_view(k)) {
                const auto &v = this->*f.member;
                if (v && !core::json::isBlank(*v))
                    out.insert(name, *v);
                // Set even when the text was blank and left out, because the key has found its
                // table and needs no further lookup.
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        for (const IntField &f : intFields) {
            if (std::u16string_view(f.key) == std::u16string_view(k)) {
                // Tests presence, not value, so a stored 0 is written.
                if (const auto &v = this->*f.member)
                    out.insert(name, *v);
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        // Only keys found in neither table get here. The flag is tested for presence, so a stored
        // false is written too.
        if (name == u"hasAudio"_s && hasAudio) {
            out.insert(name, *hasAudio);
        } else if (name == u"waveformPeaks"_s && waveformPeaks) {
            core::JsonArray arr;
            // Peaks go out as they are held; the limit and the clamping apply only on reading.
            for (const double d : *waveformPeaks)
                arr.append(d);
            out.insert(name, arr);
        }
    }
    return out;
}

} // namespace osvara::chat
