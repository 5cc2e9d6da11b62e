#include "feature/chat/model/text_pool.h"

namespace osvara::chat {

OptionalText TextPool::pooled(const OptionalText &text)
{
    QMutexLocker lock(&_mutex);
    if (const auto it = _texts.constFind(QStringView(*text)); it != _texts.cend())
        return *it;
    // A pool full of texts in use is walked again only after a quarter of its size in new texts,
    // so a text costs a lookup and a share of one walk.
    if (_texts.size() >= maxTexts && _refusedSinceWalk >= _walkAfter) {
        dropUnused();
        _refusedSinceWalk = 0;
        _walkAfter = maxTexts / 4;
    }
    if (_texts.size() >= maxTexts) {
        ++_refusedSinceWalk;
        return {};
    }
    // A text over data it does not own (a literal, raw data) is kept as a copy the pool owns.
    OptionalText owned =
        text->data_ptr().isMutable() ? text : OptionalText(QString(text->constData(), text->size()));
    _texts.insert(QStringView(*owned), owned);
    return owned;
}

QString TextPool::shared(const QString &text)
{
    if (text.isEmpty() || text.size() > maxTextLength)
        return text;
    const OptionalText pool = pooled(OptionalText(text));
    return pool ? *pool : text;
}

std::optional<QString> TextPool::shared(const std::optional<QString> &text)
{
    if (!text)
        return text;
    return shared(*text);
}

OptionalText TextPool::shared(const OptionalText &text)
{
    if (!text || text->isEmpty() || text->size() > maxTextLength)
        return text;
    const OptionalText pool = pooled(text);
    return pool ? pool : text;
}

void TextPool::dropUnused()
{
    // Only the pool hands out its texts, under the lock, so one that nobody else shares now
    // stays unshared until it is dropped.
    _texts.removeIf(
        [](const auto &entry) { return entry.value().isDetached() && entry.value()->isDetached(); });
}

qsizetype TextPool::size() const
{
    QMutexLocker lock(&_mutex);
    return _texts.size();
}

TextPool &TextPool::rows()
{
    static TextPool pool;
    return pool;
}

} // namespace osvara::chat
