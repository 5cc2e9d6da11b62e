#pragma once
// SharedOptional<T>: an optional value kept out of line and shared between copies. For the large
// parts of a row that most rows lack: an absent one costs a pointer instead of the value's size,
// and the row lists that hold copies of one row (the state, the timeline's items) hold it once.
// Reads are const; a write replaces the whole value.
#include <memory>
#include <optional>
#include <utility>

namespace osvara::chat {

template <typename T> class SharedOptional {
public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T &value) : _value(std::make_shared<const T>(value)) {}
    SharedOptional(T &&value) : _value(std::make_shared<const T>(std::move(value))) {}
    SharedOptional(const std::optional<T> &value)
        : _value(value ? std::make_shared<const T>(*value) : nullptr)
    {}
    SharedOptional(std::optional<T> &&value)
        : _value(value ? std::make_shared<const T>(std::move(*value)) : nullptr)
    {}

    bool has_value() const { return _value != nullptr; }
    explicit operator bool() const { return has_value(); }

    const T &operator*() const { return *_value; }
    const T *operator->() const { return _value.get(); }
    const T &value() const
    {
        if (!_value)
            throw std::bad_optional_access();
        return *_value;
    }
    template <typename U> T value_or(U &&fallback) const
    {
        return _value ? *_value : static_cast<T>(std::forward<U>(fallback));
    }

    template <typename... Args> const T &emplace(Args &&...args)
    {
        _value = std::make_shared<const T>(std::forward<Args>(args)...);
        return *_value;
    }
    void reset() { _value.reset(); }

    std::optional<T> toOptional() const { return _value ? std::optional<T>(*_value) : std::nullopt; }

    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
    {
        if (a._value == b._value)
            return true;
        return a._value && b._value && *a._value == *b._value;
    }
    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a._value; }

private:
    std::shared_ptr<const T> _value;
};

} // namespace osvara::chat
