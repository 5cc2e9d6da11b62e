#include "feature/chat/model/text_pool.h"

namespace osvara::chat {

QString TextPool::shared(const QString &text)
{
    if (text.isEmpty() || text.size() > maxTextLength)
        return text;
    QMutexLocker lock(&_mutex);
    if (const auto it = _texts.constFind(text); it != _texts.cend())
        return *it;
    if (_texts.size() >= maxTexts)
        return text;
    // A text over data it does not own (a literal, raw data) is kept as a copy the pool owns.
    const QString owned = text.data_ptr().isMutable() ? text : QString(text.constData(), text.size());
    _texts.insert(owned);
    return owned;
}

std::optional<QString> TextPool::shared(const std::optional<QString> &text)
{
    if (!text)
        return text;
    return shared(*text);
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
