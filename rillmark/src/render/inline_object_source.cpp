/*
 * Default answers for a source that overrides nothing: no pictures stand in for links or images,
 * and image links open.
 */
#include "render/inline_object_source.h"

namespace rillmark {

std::optional<InlineObject> InlineObjectSource::linkChip(const QString &, const QUrl &)
{
    return std::nullopt;
}

bool InlineObjectSource::imageLinkOpens(const QString &url)
{
    Q_UNUSED(url)
    return true;
}

std::optional<InlineObject> InlineObjectSource::inlineImage(const QString &, const QString &)
{
    return std::nullopt;
}

} // namespace rillmark
