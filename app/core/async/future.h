#pragma once
// Future<T>/Promise<T>: a single-threaded asynchronous value for the UI event loop.
// Unlike QFuture, a Future takes any number of continuations, and errors travel inside T
// (Expected, ServerResponse), never as exceptions. Continuations bound to a context object run
// queued on the event loop and are dropped when the context is gone.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace osvara::core {

// The value of an operation that yields nothing.
using Done = std::monostate;

template <typename T> class Future;

namespace detail {

template <typename T> struct FutureState {
    std::optional<T> value;
    std::vector<std::function<void(const T &)>> callbacks;

    void settle(T v)
    {
        if (value)
            return; // settled once; later results are ignored
        value.emplace(std::move(v));
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto &cb : pending)
            cb(*value);
    }
};

template <typename R> struct IsFuture : std::false_type {};
template <typename U> struct IsFuture<Future<U>> : std::true_type {
    using Inner = U;
};

} // namespace detail

template <typename T> class Promise {
public:
    Promise() : _state(std::make_shared<detail::FutureState<T>>()) {}

    void resolve(T value) const { _state->settle(std::move(value)); }
    bool isSettled() const { return _state->value.has_value(); }
    Future<T> future() const;

private:
    std::shared_ptr<detail::FutureState<T>> _state;
};

template <typename T> class Future {
public:
    using ValueType = T;

    // An unsettled future that never completes; prefer Promise::future().
    Future() : _state(std::make_shared<detail::FutureState<T>>()) {}

    static Future ready(T value)
    {
        Future f;
        f._state->settle(std::move(value));
        return f;
    }

    bool isFinished() const { return _state->value.has_value(); }
    // Only valid once finished.
    const T &result() const { return *_state->value; }

    // Runs the callback with the value: queued on the context's thread while the context lives,
    // or directly (synchronously at settling) when the context is null.
    void onFinished(QObject *context, std::function<void(const T &)> callback) const
    {
        auto wrapped = wrap(context, std::move(callback));
        if (_state->value)
            wrapped(*_state->value);
        else
            _state->callbacks.push_back(std::move(wrapped));
    }

    // Maps the value; a callback that returns a Future is flattened.
    template <typename F> auto then(QObject *context, F &&f) const
    {
        using R = std::invoke_result_t<F, const T &>;
        if constexpr (detail::IsFuture<R>::value) {
            using U = typename detail::IsFuture<R>::Inner;
            Promise<U> next;
            onFinished(context, [next, fn = std::forward<F>(f)](const T &v) mutable {
                R inner = fn(v);
                inner.onFinished(nullptr, [next](const U &u) { next.resolve(u); });
            });
            return next.future();
        } else if constexpr (std::is_void_v<R>) {
            Promise<Done> next;
            onFinished(context, [next, fn = std::forward<F>(f)](const T &v) mutable {
                fn(v);
                next.resolve(Done{});
            });
            return next.future();
        } else {
            Promise<R> next;
            onFinished(context, [next, fn = std::forward<F>(f)](const T &v) mutable { next.resolve(fn(v)); });
            return next.future();
        }
    }

private:
    template <typename> friend class Promise;
    explicit Future(std::shared_ptr<detail::FutureState<T>> state) : _state(std::move(state)) {}

    static std::function<void(const T &)> wrap(QObject *context, std::function<void(const T &)> callback)
    {
        if (!context)
            return callback;
        QPointer<QObject> guard(context);
        return [guard, cb = std::move(callback)](const T &v) {
            if (!guard)
                return;
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, cb, v]() {
                    if (guard)
                        cb(v);
                },
                Qt::QueuedConnection);
        };
    }

    std::shared_ptr<detail::FutureState<T>> _state;
};

template <typename T> Future<T> Promise<T>::future() const
{
    return Future<T>(_state);
}

// Settles when every future has settled, with their values in order.
template <typename T> Future<std::vector<T>> whenAll(std::vector<Future<T>> futures)
{
    Promise<std::vector<T>> all;
    if (futures.empty()) {
        all.resolve({});
        return all.future();
    }
    auto results = std::make_shared<std::vector<std::optional<T>>>(futures.size());
    auto remaining = std::make_shared<std::size_t>(futures.size());
    for (std::size_t i = 0; i < futures.size(); ++i) {
        futures[i].onFinished(nullptr, [all, results, remaining, i](const T &v) {
            (*results)[i] = v;
            if (--*remaining == 0) {
                std::vector<T> out;
                out.reserve(results->size());
                for (auto &r : *results)
                    out.push_back(std::move(*r));
                all.resolve(std::move(out));
            }
        });
    }
    return all.future();
}

} // namespace osvara::core
