#pragma once
// FixedList: a read-only list handed out by the chat state. It shares the state's list (Qt's
// implicit sharing, so taking one costs no element copy) and offers only reads: a caller cannot
// change the state through it, and a later state leaves it untouched.
#include <QList>

namespace osvara::chat {

template <typename T> class FixedList {
public:
    using value_type = T;
    using const_iterator = typename QList<T>::const_iterator;
    using iterator = const_iterator;

    FixedList() = default;
    explicit FixedList(QList<T> inner) : _inner(std::move(inner)) {}

    qsizetype size() const { return _inner.size(); }
    qsizetype length() const { return _inner.size(); }
    bool isEmpty() const { return _inner.isEmpty(); }
    const T &at(qsizetype i) const { return _inner.at(i); }
    const T &operator[](qsizetype i) const { return _inner.at(i); }
    const T &first() const { return _inner.first(); }
    const T &last() const { return _inner.last(); }
    const_iterator begin() const { return _inner.cbegin(); }
    const_iterator end() const { return _inner.cend(); }
    const_iterator cbegin() const { return _inner.cbegin(); }
    const_iterator cend() const { return _inner.cend(); }
    // A plain copy the caller may change freely.
    QList<T> toList() const { return _inner; }

    bool operator==(const FixedList &) const = default;

private:
    QList<T> _inner;
};

} // namespace osvara::chat
