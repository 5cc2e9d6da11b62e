#pragma once
// OptionalText: an optional string held in one out-of-line node that copies share, read like a
// std::optional<QString>. For a row's many optional texts, most of them absent: an absent one costs
// a pointer, and rows that repeat a text (a pooled one) share its node. Reads are const; a write
// replaces the whole value.
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <optional>

namespace osvara::chat {

class OptionalText {
public:
    using value_type = QString;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(const QString &text) : _node(new Node(text)) {}
    OptionalText(QString &&text) : _node(new Node(std::move(text))) {}
    OptionalText(const std::optional<QString> &text) : _node(text ? new Node(*text) : nullptr) {}
    OptionalText(std::optional<QString> &&text) : _node(text ? new Node(std::move(*text)) : nullptr) {}

    void swap(OptionalText &other) noexcept { _node.swap(other._node); }

    bool has_value() const noexcept { return bool(_node); }
    explicit operator bool() const noexcept { return has_value(); }

    const QString &operator*() const noexcept { return _node->text; }
    const QString *operator->() const noexcept { return &_node->text; }
    const QString &value() const
    {
        if (!_node)
            throw std::bad_optional_access();
        return _node->text;
    }
    template <typename U> QString value_or(U &&fallback) const
    {
        return _node ? _node->text : static_cast<QString>(std::forward<U>(fallback));
    }

    template <typename... Args> const QString &emplace(Args &&...args)
    {
        *this = OptionalText(QString(std::forward<Args>(args)...));
        return _node->text;
    }
    void reset() noexcept { OptionalText().swap(*this); }

    std::optional<QString> toOptional() const
    {
        return _node ? std::optional<QString>(_node->text) : std::nullopt;
    }
    operator std::optional<QString>() const { return toOptional(); }

    // Whether both hold one node (a copy of the other, or the same pooled text).
    bool sharesWith(const OptionalText &other) const noexcept { return _node == other._node; }
    // Whether no other copy holds this text's node.
    bool isDetached() const noexcept { return !_node || _node->ref.loadRelaxed() == 1; }

    friend bool operator==(const OptionalText &a, const OptionalText &b)
    {
        if (a._node == b._node)
            return true;
        return a._node && b._node && a._node->text == b._node->text;
    }
    friend bool operator==(const OptionalText &a, std::nullopt_t) noexcept { return !a._node; }
    friend bool operator==(const OptionalText &a, const std::optional<QString> &b)
    {
        return a.has_value() == b.has_value() && (!b || a._node->text == *b);
    }
    // As std::optional: a text equals a held text equal to it, never an absent one.
    friend bool operator==(const OptionalText &a, const QString &b) { return a._node && a._node->text == b; }
    friend bool operator==(const OptionalText &a, QStringView b) { return a._node && a._node->text == b; }
    friend bool operator==(const OptionalText &a, QLatin1StringView b)
    {
        return a._node && a._node->text == b;
    }

private:
    struct Node : QSharedData {
        explicit Node(QString value) : text(std::move(value)) {}
        QString text;
    };

    QExplicitlySharedDataPointer<const Node> _node;
};

} // namespace osvara::chat
