#pragma once
// A copyWith argument for a nullable field: absent keeps the value, a held empty optional clears
// it, a held value sets it. Note: assigning std::nullopt keeps; clear with `clearValue<T>()`.
#include <optional>

namespace osvara::chat {

template <typename T> using NullablePatch = std::optional<std::optional<T>>;

template <typename T> constexpr NullablePatch<T> clearValue()
{
    return std::optional<T>{};
}

// Applies a patch to a nullable field.
template <typename T>
std::optional<T> applyPatch(const std::optional<T> &current, const NullablePatch<T> &patch)
{
    return patch ? *patch : current;
}

} // namespace osvara::chat
