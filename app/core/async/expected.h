/*
 * Holds either a result or an error in one variant whose index tells which. Functions return a
 * plain value or unexpected(e), and the Unexpected wrapper keeps the two apart even when T and E
 * are the same type.
 */
#pragma once
// Expected<T, E>: a value or an error, for results that can fail (std::expected is not in C++20).
#include <utility>
#include <variant>

namespace osvara::core {

template <typename E> struct Unexpected {
    E error;
};

// Decaying makes the wrapper own its error: an lvalue is copied, not referenced.
template <typename E> Unexpected<std::decay_t<E>> unexpected(E &&e)
{
    return {std::forward<E>(e)};
}

template <typename T, typename E> class [[nodiscard]] Expected {
public:
    Expected(T value) : _v(std::in_place_index<0>, std::move(value)) {}
    template <typename G> Expected(Unexpected<G> u) : _v(std::in_place_index<1>, E(std::move(u.error))) {}

    bool hasValue() const { return _v.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Check hasValue() first: std::get throws std::bad_variant_access when the other side is held,
    // and error() behaves the same way.
    const T &value() const & { return std::get<0>(_v); }
    T &value() & { return std::get<0>(_v); }
    T &&value() && { return std::get<0>(std::move(_v)); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }

    const E &error() const { return std::get<1>(_v); }

    T valueOr(T fallback) const { return hasValue() ? value() : std::move(fallback); }

private:
    std::variant<T, E> _v;
};

} // namespace osvara::core
