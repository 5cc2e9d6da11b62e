#include "feature/chat/model/text_pool.h"

namespace osvara::chat {

QString TextPool::shared(const QString &text)
{
    if (text.isEmpty() || text.size() > maxTextLength)
        return text;
    QMutexLocker lock(&_mutex);
    if (const auto it = _texts.constFind(text); it != _texts.cend())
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
        return text;
    }
    // A text over data it does not own (a literal, raw data) is kept as a copy the pool owns.
    QString owned = text.data_ptr().isMutable() ? text : QString(text.constData(), text.size());
    _texts.insert(owned);
    return owned;
}

std::optional<QString> TextPool::shared(const std::optional<QString> &text)
{
    if (!text)
        return text;
    return shared(*text);
}

void TextPool::dropUnused()
{
    // Only the pool hands out its strings, under the lock, so one that nobody else shares now
    // stays unshared until it is dropped.
    _texts.removeIf([](const QString &text) { return text.isDetached(); });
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
