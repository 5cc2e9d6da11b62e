#pragma once
// One example result of an agent: the prompt and the image or video it produced.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServiceShowcaseItem {
public:
    static ServiceShowcaseItem fromJson(const JsonObject &json);

    const QString &prompt() const { return _prompt; }
    const QString &mediaUrl() const { return _mediaUrl; }
    const QString &mediaType() const { return _mediaType; }
    // A prompt, an "https://" address and the media type "image" or "video".
    bool isValid() const;

private:
    ServiceShowcaseItem() = default;
    QString _prompt;
    QString _mediaUrl;
    QString _mediaType;
};

} // namespace osvara::store
