#pragma once
// Runs the event loop until a coroutine task completes and returns its result, rethrowing its
// exception. (QCoro::waitFor loses exceptions thrown by the task and then never returns.)

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace sorvane::testing {

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
struct Unit {};
} // namespace detail

template <typename T>
T awaitTask(QCoro::Task<T> task) {
    using Stored = std::conditional_t<std::is_void_v<T>, detail::Unit, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto wrap = [](QCoro::Task<> t, std::exception_ptr* e, bool* d) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                *e = std::current_exception();
            }
            *d = true;
        };
        wrap(std::move(task), &error, &done);
    } else {
        detail::capture<T>(std::move(task), &result, &error, &done);
    }
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace sorvane::testing
